// quillo: the desktop app. Builds the application (dialogs, files, the command dispatcher),
// runs the event loop on the main thread and opens the window labelled "main".
#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "core/util/huge_page_heap.h"
#include "dispatch/identity.h"
#include "host/app/application.h"

namespace {

struct Startup {
  std::unique_ptr<quillo::host::Application> app;
  std::string error;
};

void onActivate(GtkApplication* gtkApp, gpointer data) {
  auto* startup = static_cast<Startup*>(data);
  if (startup->app) return;  // a second activation adds no window
  try {
    startup->app = std::make_unique<quillo::host::Application>(gtkApp);
    auto main = startup->app->createWindow(quillo::identity::kMainWindowLabel);
    if (!main) startup->error = main.error();
  } catch (const std::exception& e) {
    startup->error = e.what();
  }
  if (!startup->error.empty()) g_application_quit(G_APPLICATION(gtkApp));
}

}  // namespace

int main(int argc, char** argv) {
  quillo::useHugePageHeap(argv);
  g_set_application_name(quillo::identity::kProductName);
  g_set_prgname(quillo::identity::kBundleId);
  if (!gtk_init_check()) {
    std::fprintf(stderr, "error while running Quillo: %s\n", "cannot open display");
    return 1;
  }

  GtkApplication* gtkApp =
      gtk_application_new(quillo::identity::kBundleId, G_APPLICATION_NON_UNIQUE);
  Startup startup;
  g_signal_connect(gtkApp, "activate", G_CALLBACK(onActivate), &startup);
  const int status = g_application_run(G_APPLICATION(gtkApp), argc, argv);
  startup.app.reset();
  g_object_unref(gtkApp);
  if (!startup.error.empty()) {
    std::fprintf(stderr, "error while running Quillo: %s\n", startup.error.c_str());
    return 1;
  }
  return status;
}
