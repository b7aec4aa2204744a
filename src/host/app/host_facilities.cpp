/*
 * Fills the dispatcher's host facilities with closures over the application. Each closure looks up
 * its window by label when it is called, so a closed window yields a failure, an empty answer or a
 * parentless dialog instead of a stale pointer. Dialogs and clipboard reads answer later through
 * the Answer they are given, while plain writes return at once. Reports and raw original bytes are
 * both saved through the atomic text writer.
 */
#include "host/app/host_facilities.h"

#include <gtk/gtk.h>

#include "core/files/atomic_write.h"
#include "host/app/application.h"
#include "host/platform/linux/clipboard.h"
#include "host/platform/linux/dialogs.h"

namespace quillo::host {

namespace {

using dispatch::Answer;
using dispatch::Reply;
using dispatch::Value;

// Starts a compositor-driven move of the window from the pointer's current spot, as if it were
// dragged with `button`. Surfaces that are missing or are not toplevels are left alone.
void startWindowDrag(GtkWindow* window, int button) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) return;
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_surface_get_display(surface)));
  double x = 0;
  double y = 0;
  // The pointer position is in surface coordinates, which is what begin_move takes.
  gdk_surface_get_device_position(surface, pointer, &x, &y, nullptr);
  gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), pointer, button, x, y, GDK_CURRENT_TIME);
}

// A cancelled dialog answers JSON null, and a chosen path answers as a string.
Reply pathOrNull(const std::optional<std::string>& path) {
  return Value{path ? Json(*path) : Json(nullptr)};
}

}  // namespace

dispatch::HostFacilities makeHostFacilities(Application& app) {
  dispatch::HostFacilities host;
  // Each facility finds its window when called: the window may have closed since.
  host.openDialog = [&app](const std::string& label, const dispatch::OpenDialogOptions& options,
                           Answer answer) {
    platform::showOpenDialog(
        app.windowByLabel(label), options,
        [answer = std::move(answer)](const std::optional<std::vector<std::string>>& paths) {
          // Null on cancel or when no chosen file had a local path, otherwise an array of paths.
          answer(Value{paths ? Json(*paths) : Json(nullptr)});
        });
  };
  host.saveDialog = [&app](const std::string& label, const dispatch::SaveDialogOptions& options,
                           Answer answer) {
    platform::showSaveDialog(app.windowByLabel(label), "保存报告", options.defaultName,
                             options.filter,
                             [answer = std::move(answer)](const std::optional<std::string>& path) {
                               answer(pathOrNull(path));
                             });
  };
  host.writeTextFile = [](const std::string& path, const std::string& contents) {
    return files::writeTextFileAtomic(path, contents);
  };
  host.writeClipboard = [&app](const std::string& label, const std::string& text) -> Result<Unit> {
    GtkWindow* window = app.windowByLabel(label);
    if (window == nullptr) return fail("当前环境不允许访问剪贴板");
    platform::writeClipboardText(window, text);
    return Unit{};
  };
  host.clipboardTypes = [&app](const std::string& label) {
    GtkWindow* window = app.windowByLabel(label);
    return window != nullptr ? platform::clipboardTypes(window) : std::vector<std::string>();
  };
  host.readClipboard = [&app](const std::string& label, const std::string& type, Answer answer) {
    GtkWindow* window = app.windowByLabel(label);
    if (window == nullptr) return answer(fail("无法读取剪贴板"));
    platform::readClipboard(window, type,
                            [answer = std::move(answer)](Result<std::string> content) {
                              if (!content) return answer(fail(content.error()));
                              // Content goes back as raw bytes, not as text, so non-text formats
                              // keep their bytes.
                              answer(Value{dispatch::Bytes{{content->begin(), content->end()}}});
                            });
  };
  host.saveFile = [&app](const std::string& label, const std::string& name,
                         std::shared_ptr<const std::vector<std::uint8_t>> bytes, Answer answer) {
    // The shared bytes move into the dialog's callback, which keeps them alive however long the
    // user takes.
    platform::showSaveDialog(
        app.windowByLabel(label), "保存原件", name, std::nullopt,
        [answer = std::move(answer),
         bytes = std::move(bytes)](const std::optional<std::string>& path) {
          // Cancelling is not an error: it answers false, and a completed write answers true.
          if (!path) return answer(Value{Json(false)});
          auto written = files::writeTextFileAtomic(
              *path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
          if (!written) return answer(fail(written.error()));
          answer(Value{Json(true)});
        });
  };
  host.startWindowDrag = [&app](const std::string& label, int button) {
    if (GtkWindow* window = app.windowByLabel(label)) startWindowDrag(window, button);
  };
  host.takeLaunchPaths = [&app](const std::string& label) { return app.takeLaunchPaths(label); };
  return host;
}

}  // namespace quillo::host
