// quillo-app: the desktop app (started as `quillo`, see src/cli). Builds the application
// (dialogs, files, the command dispatcher), runs the event loop on the main thread and opens a
// window for each command line: the first one labelled "main", later ones (a second `quillo …`
// while the app runs reaches this process over the session bus) "compare-N". Paths on a command
// line are staged and compared in the new window; the invocation returns once that window has
// closed, so a caller such as `git difftool` may remove its files afterwards.
#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/util/huge_page_heap.h"
#include "dispatch/commands.h"
#include "dispatch/identity.h"
#include "host/app/application.h"

namespace {

struct Startup {
  std::unique_ptr<quillo::host::Application> app;
  std::string error;
};

// The command line's paths, made absolute against the caller's working directory (a remote
// caller's, not this process's).
std::vector<std::string> launchPaths(GApplicationCommandLine* commandLine) {
  int argc = 0;
  gchar** argv = g_application_command_line_get_arguments(commandLine, &argc);
  const gchar* cwd = g_application_command_line_get_cwd(commandLine);
  std::vector<std::string> paths;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::filesystem::path path(arg);
    if (path.is_relative() && cwd != nullptr) path = std::filesystem::path(cwd) / path;
    paths.push_back(path.lexically_normal().string());
  }
  g_strfreev(argv);
  return paths;
}

// Opens a window with `paths` staged; answers its label, or the failure.
quillo::Result<std::string> openWindow(GtkApplication* gtkApp, Startup& startup,
                                       std::vector<std::string> paths) {
  if (!startup.app) startup.app = std::make_unique<quillo::host::Application>(gtkApp);
  auto& app = *startup.app;
  std::string label = app.hasWindows() ? quillo::dispatch::takeCompareWindowLabel()
                                       : quillo::identity::kMainWindowLabel;
  auto window = app.createWindow(label, std::move(paths));
  if (!window) return quillo::fail(window.error());
  return label;
}

// Activation without a command line (the desktop's launcher over the bus): a window.
void onActivate(GtkApplication* gtkApp, gpointer data) {
  auto* startup = static_cast<Startup*>(data);
  try {
    auto window = openWindow(gtkApp, *startup, {});
    if (!window) std::fprintf(stderr, "error while running Quillo: %s\n", window.error().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error while running Quillo: %s\n", e.what());
  }
}

int onCommandLine(GtkApplication* gtkApp, GApplicationCommandLine* commandLine, gpointer data) {
  auto* startup = static_cast<Startup*>(data);
  std::string error;
  try {
    auto window = openWindow(gtkApp, *startup, launchPaths(commandLine));
    if (window) {
      // The caller waits for its window: keep its command line until the window closes.
      g_object_ref(commandLine);
      startup->app->whenClosed(*window, [commandLine] { g_object_unref(commandLine); });
      return 0;
    }
    error = window.error();
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (g_application_command_line_get_is_remote(commandLine)) {
    g_application_command_line_printerr(commandLine, "error while running Quillo: %s\n",
                                        error.c_str());
    return 1;
  }
  startup->error = error;
  if (!startup->app || !startup->app->hasWindows()) g_application_quit(G_APPLICATION(gtkApp));
  return 1;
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
      gtk_application_new(quillo::identity::kBundleId, G_APPLICATION_HANDLES_COMMAND_LINE);
  Startup startup;
  g_signal_connect(gtkApp, "command-line", G_CALLBACK(onCommandLine), &startup);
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
