#include "dispatch/platform/preview.h"

#include <gio/gio.h>

#include <memory>

namespace quillo::platform {
namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorFree>;

// A file manager may have to be started by the bus before it answers.
constexpr int kFileManagerTimeoutMs = 10000;

// The default application the desktop associates with the file's content type, started with
// the file. False when the type has no default application or it could not be started.
bool openWithDefaultApplication(GFile* file) {
  GError* raw = nullptr;
  Owned<GFileInfo> info(g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                          G_FILE_QUERY_INFO_NONE, nullptr, &raw));
  OwnedError error(raw);
  if (!info) return false;
  const char* type = g_file_info_get_content_type(info.get());
  if (type == nullptr) return false;
  Owned<GAppInfo> app(g_app_info_get_default_for_type(type, FALSE));
  if (!app) return false;
  GList files{file, nullptr, nullptr};
  raw = nullptr;
  const bool launched = g_app_info_launch(app.get(), &files, nullptr, &raw) != FALSE;
  error.reset(raw);
  return launched;
}

// Asks the session's file manager to show the file selected in its folder.
bool showInFileManager(GFile* file) {
  GError* raw = nullptr;
  Owned<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  OwnedError error(raw);
  if (!bus) return false;
  char* uri = g_file_get_uri(file);
  const char* uris[] = {uri, nullptr};
  raw = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs, nullptr, &raw);
  error.reset(raw);
  g_free(uri);
  if (reply == nullptr) return false;
  g_variant_unref(reply);
  return true;
}

}  // namespace

Result<Unit> previewFile(const DesktopPrograms& programs, const std::string& path) {
  Owned<GFile> file(g_file_new_for_path(path.c_str()));
  if (programs.desktopFallbacks && openWithDefaultApplication(file.get())) return Unit{};

  auto opener = runAndWait(programs.previewer, {path}, Stdio::Discard);
  if (opener && opener->success()) return Unit{};

  if (programs.desktopFallbacks && showInFileManager(file.get())) return Unit{};
  if (!opener) return fail(opener.error());
  return fail(kPreviewFailed);
}

}  // namespace quillo::platform
