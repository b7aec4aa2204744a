#include "host/scheme/scheme_handler.h"

#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "assets/embedded_files.h"
#include "core/files/atomic_write.h"
#include "core/util/json_parse.h"
#include "dispatch/command.h"
#include "dispatch/commands.h"
#include "dispatch/identity.h"
#include "dispatch/served_images.h"
#include "host/app/application.h"
#include "host/platform/linux/clipboard.h"
#include "host/platform/linux/dialogs.h"

namespace quillo::host {

namespace {

constexpr const char* kScheme = "quillo";
constexpr const char* kOrigin = "quillo://app";
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";

// Keeps a request alive until it is answered exactly once.
class PendingRequest {
 public:
  explicit PendingRequest(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  ~PendingRequest() { g_object_unref(request_); }
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  void respond(int status, const std::string& contentType, std::string body,
               const std::string& failureCode = {}) {
    // The stream reads the body where it lies: a big answer is not copied again.
    auto* owned = new std::string(std::move(body));
    const gint64 size = static_cast<gint64>(owned->size());
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
        owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, contentType.c_str());
    // The page reads Content-Type from the headers; without it a fetch sees no type.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", contentType.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    if (!failureCode.empty())
      soup_message_headers_append(headers, dispatch::kFailureCodeHeader, failureCode.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request_, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }
  void json(const Json& value) { respond(200, kJson, dumpCompact(value)); }
  void error(int status, const std::string& message, const std::string& code = {}) {
    respond(status, kText, message, code);
  }

  WebKitURISchemeRequest* request() const { return request_; }

 private:
  WebKitURISchemeRequest* request_;
};

using Pending = std::shared_ptr<PendingRequest>;

std::string readBody(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return {};
  std::string body;
  char buffer[65536];
  for (;;) {
    const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    body.append(buffer, static_cast<std::size_t>(n));
  }
  g_object_unref(stream);
  return body;
}

std::optional<platform::FileFilter> filterArg(const Json& args) {
  if (!args.contains("filter") || !args.at("filter").is_object()) return std::nullopt;
  const Json& f = args.at("filter");
  platform::FileFilter filter;
  filter.name = f.value("name", std::string());
  if (f.contains("extensions") && f.at("extensions").is_array()) {
    for (const auto& e : f.at("extensions")) {
      if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
    }
  }
  return filter;
}

void startWindowDrag(GtkWindow* window, int button) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) return;
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_surface_get_display(surface)));
  double x = 0;
  double y = 0;
  gdk_surface_get_device_position(surface, pointer, &x, &y, nullptr);
  gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), pointer, button, x, y, GDK_CURRENT_TIME);
}

void hostFacility(Application& app, const std::string& name, const Json& args,
                  const Pending& pending) {
  GtkWindow* window = app.windowOf(webkit_uri_scheme_request_get_web_view(pending->request()));
  if (name == "version") {
    pending->json(identity::kVersion);
  } else if (name == "open_dialog") {
    platform::OpenDialogOptions options;
    options.directory = args.value("directory", false);
    options.multiple = args.value("multiple", false);
    options.filter = filterArg(args);
    platform::showOpenDialog(window, options,
                             [pending](std::optional<std::vector<std::string>> paths) {
                               pending->json(paths ? Json(*paths) : Json(nullptr));
                             });
  } else if (name == "save_dialog") {
    platform::showSaveDialog(window, "保存报告", args.value("defaultName", std::string()),
                             filterArg(args), [pending](std::optional<std::string> path) {
                               pending->json(path ? Json(*path) : Json(nullptr));
                             });
  } else if (name == "write_text_file") {
    if (!args.contains("path") || !args.at("path").is_string() || !args.contains("contents") ||
        !args.at("contents").is_string()) {
      pending->error(400, "写入文件需要 path 与 contents");
      return;
    }
    auto written = files::writeTextFileAtomic(args.at("path").get<std::string>(),
                                              args.at("contents").get_ref<const std::string&>());
    if (written) {
      pending->json(nullptr);
    } else {
      pending->error(400, written.error());
    }
  } else if (name == "write_clipboard") {
    // The page's own clipboard needs a user gesture that an awaited core call has used up; the
    // window's GTK clipboard has no such rule.
    if (!args.contains("text") || !args.at("text").is_string()) {
      pending->error(400, "写入剪贴板需要 text");
      return;
    }
    if (window == nullptr) {
      pending->error(400, "当前环境不允许访问剪贴板");
      return;
    }
    platform::writeClipboardText(window, args.at("text").get_ref<const std::string&>());
    pending->json(nullptr);
  } else if (name == "clipboard_types") {
    pending->json(window != nullptr ? Json(platform::clipboardTypes(window)) : Json::array());
  } else if (name == "read_clipboard") {
    if (window == nullptr || !args.contains("type") || !args.at("type").is_string()) {
      pending->error(400, "无法读取剪贴板");
      return;
    }
    platform::readClipboard(window, args.at("type").get<std::string>(),
                            [pending](Result<std::string> content) {
                              if (content) {
                                pending->respond(200, "application/octet-stream", *content);
                              } else {
                                pending->error(400, content.error());
                              }
                            });
  } else if (name == "save_version_file") {
    // A version without a path (pasted or dropped bytes) saved under a name the user picks, from
    // the bytes the core holds: the web view's own downloads are not offered in the app.
    if (!args.contains("id") || !args.at("id").is_string()) {
      pending->error(400, "保存原件需要 id");
      return;
    }
    auto bytes = dispatch::heldVersionBytes(args.at("id").get<std::string>());
    if (!bytes) {
      pending->error(400, dispatch::kLinesNotHeld, dispatch::kLinesNotHeldCode);
      return;
    }
    platform::showSaveDialog(
        window, "保存原件", args.value("name", std::string()), std::nullopt,
        [pending, bytes](std::optional<std::string> path) {
          if (!path) {
            pending->json(false);
            return;
          }
          auto written = files::writeTextFileAtomic(
              *path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
          if (written) {
            pending->json(true);
          } else {
            pending->error(400, written.error());
          }
        });
  } else if (name == "start_window_drag") {
    if (window != nullptr) startWindowDrag(window, args.value("button", 1));
    pending->json(nullptr);
  } else {
    pending->error(404, "未知的宿主功能：" + name);
  }
}

void serveFile(const std::string& path, const Pending& pending) {
  const auto* file = assets::findEmbedded(path);
  if (file == nullptr) {
    pending->error(404, "not found");
    return;
  }
  auto bytes = assets::decompress(*file);
  if (!bytes) {
    pending->error(500, "embedded file is corrupt");
    return;
  }
  pending->respond(200, assets::contentTypeFor(file->path),
                   std::string(bytes->begin(), bytes->end()));
}

// Pictures the core made for the page (`/image/<id>`); false for any other path.
bool serveImageRoute(const std::string& path, const Pending& pending) {
  if (path.rfind(dispatch::kImageRoutePrefix, 0) != 0) return false;
  auto image = dispatch::servedImage(path);
  if (!image) {
    pending->error(404, "not found");
  } else {
    pending->respond(200, image->contentType,
                     std::string(image->bytes->begin(), image->bytes->end()));
  }
  return true;
}

void handle(WebKitURISchemeRequest* request, gpointer data) {
  auto& app = *static_cast<Application*>(data);
  auto pending = std::make_shared<PendingRequest>(request);
  const char* rawPath = webkit_uri_scheme_request_get_path(request);
  const std::string path = rawPath != nullptr ? rawPath : "/";
  const char* rawMethod = webkit_uri_scheme_request_get_http_method(request);
  const std::string method = rawMethod != nullptr ? rawMethod : "GET";

  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    const char* origin = soup_message_headers_get_one(headers, "Origin");
    if (origin != nullptr && std::string(origin) != kOrigin) {
      pending->error(403, "forbidden");
      return;
    }
  }
  if (method == "GET" || method == "HEAD") {
    if (!serveImageRoute(path, pending)) serveFile(path, pending);
    return;
  }
  if (method != "POST") {
    pending->error(405, "method not allowed");
    return;
  }
  const std::string body = readBody(request);
  auto parsed = body.empty() ? Result<Json>(Json::object()) : parseJson(body);
  if (!parsed) {
    pending->error(400, parsed.error());
    return;
  }
  Json args = std::move(*parsed);
  const std::string invokePrefix = "/invoke/";
  const std::string hostPrefix = "/host/";
  if (path.rfind(invokePrefix, 0) == 0) {
    if (args.is_object()) {
      args[dispatch::kCallerWindowKey] =
          app.labelOf(webkit_uri_scheme_request_get_web_view(request));
    }
    app.dispatcher().call(
        path.substr(invokePrefix.size()), std::move(args), [pending](dispatch::Reply reply) {
          if (!reply) {
            pending->error(400, reply.error(), reply.errorCode());
          } else if (const auto* bytes = std::get_if<dispatch::Bytes>(&reply.value())) {
            pending->respond(200, bytes->contentType,
                             std::string(bytes->data.begin(), bytes->data.end()));
          } else {
            pending->respond(200, kJson, dispatch::answerText(std::move(reply.value())));
          }
        });
  } else if (path.rfind(hostPrefix, 0) == 0) {
    hostFacility(app, path.substr(hostPrefix.size()), args, pending);
  } else {
    pending->error(404, "not found");
  }
}

}  // namespace

void registerAppScheme(WebKitWebContext* context, Application& app) {
  webkit_web_context_register_uri_scheme(context, kScheme, handle, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace quillo::host
