/*
 * Serves the app's URI scheme to web views. registerAppScheme installs handle as the scheme's
 * callback and marks the scheme secure and CORS-enabled. handle wraps each request in a shared
 * PendingRequest and refuses a foreign Origin. It sends GET and HEAD to the image route and then
 * to the embedded files, and passes POST /invoke/<name> with its parsed JSON body to the
 * application's dispatcher. The dispatcher's callback holds the shared pointer, so the request
 * stays referenced until its reply is turned into a response. Every answer goes through
 * PendingRequest::respond, which adds the same no-store and nosniff headers.
 */
#include "host/scheme/scheme_handler.h"

#include <libsoup/soup.h>

#include <cstdio>
#include <string>

#include "assets/embedded_files.h"
#include "core/util/json_parse.h"
#include "dispatch/command.h"
#include "dispatch/commands.h"
#include "dispatch/served_images.h"
#include "host/app/application.h"
#include "host/app/invoke_trace.h"

namespace quillo::host {

namespace {

constexpr const char* kScheme = "quillo";
constexpr const char* kOrigin = "quillo://app";
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";

// A command's arrival or answer in the app's timing log (see invoke_trace.h).
void traceInvoke(const char* what, const std::string& name, double at, std::size_t bytes) {
  std::fprintf(stderr, "quillo: invoke %s %s at %.1f ms, now %.1f ms, %zu bytes\n", what,
               name.c_str(), at, traceClockMs(), bytes);
}

// Keeps a request alive until it is answered exactly once.
class PendingRequest {
 public:
  // The constructor takes its own reference on the request and the destructor drops it, so the
  // request outlives handle's return for as long as a dispatcher callback still holds the shared
  // pointer.
  explicit PendingRequest(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  ~PendingRequest() { g_object_unref(request_); }
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  // A non-empty failureCode is sent as an extra header named by dispatch::kFailureCodeHeader,
  // beside the text body.
  void respond(int status, const std::string& contentType, std::string body,
               const std::string& failureCode = {}) {
    // The stream reads the body where it lies: a big answer is not copied again.
    auto* owned = new std::string(std::move(body));
    const gint64 size = static_cast<gint64>(owned->size());
    // The free function deletes the heap string, so the body lives exactly as long as the bytes
    // and the stream reading them.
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
  void error(int status, const std::string& message, const std::string& code = {}) {
    respond(status, kText, message, code);
  }

 private:
  WebKitURISchemeRequest* request_;
};

using Pending = std::shared_ptr<PendingRequest>;

// Reads the whole body in 64 KiB chunks until a read returns 0 or an error. An absent stream gives
// an empty string, and a failed read ends with what was read so far.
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

// Returns 404 when the path is not embedded and 500 when decompress yields nothing. Otherwise it
// returns 200 with the content type derived from the file's stored path.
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
  // rfind with position 0 matches only at the start, a starts-with test.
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
  // A missing path is treated as "/" and a missing method as GET.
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
  // HEAD takes the same path as GET and is answered with the full body.
  if (method == "GET" || method == "HEAD") {
    if (!serveImageRoute(path, pending)) serveFile(path, pending);
    return;
  }
  if (method != "POST") {
    pending->error(405, "method not allowed");
    return;
  }
  const std::string body = readBody(request);
  // An empty body becomes an empty JSON object, so commands without arguments can be posted bare.
  // A parse failure answers 400 with the parser's message.
  auto parsed = body.empty() ? Result<Json>(Json::object()) : parseJson(body);
  if (!parsed) {
    pending->error(400, parsed.error());
    return;
  }
  Json args = std::move(*parsed);
  const std::string invokePrefix = "/invoke/";
  if (path.rfind(invokePrefix, 0) == 0) {
    // Only object arguments get the calling window's label under kCallerWindowKey; arrays and
    // scalars pass through unchanged.
    if (args.is_object()) {
      args[dispatch::kCallerWindowKey] =
          app.labelOf(webkit_uri_scheme_request_get_web_view(request));
    }
    const std::string name = path.substr(invokePrefix.size());
    // The arrival time is read only while tracing, so each later trace line can show both when the
    // command came in and the current time.
    const double arrived = tracingInvokes() ? traceClockMs() : 0;
    if (tracingInvokes()) traceInvoke("in", name, arrived, body.size());
    // The callback captures pending by value, keeping the request referenced until the dispatcher
    // answers. A failed reply becomes 400 with its message and code, and Bytes are sent with their
    // own content type. Any other value is turned into JSON text.
    app.dispatcher().call(name, std::move(args), [pending, name, arrived](dispatch::Reply reply) {
      if (!reply) {
        pending->error(400, reply.error(), reply.errorCode());
        if (tracingInvokes()) traceInvoke("refused", name, arrived, 0);
      } else if (const auto* bytes = std::get_if<dispatch::Bytes>(&reply.value())) {
        if (tracingInvokes()) traceInvoke("out", name, arrived, bytes->data.size());
        pending->respond(200, bytes->contentType,
                         std::string(bytes->data.begin(), bytes->data.end()));
      } else {
        std::string text = dispatch::answerText(std::move(reply.value()));
        if (tracingInvokes()) traceInvoke("out", name, arrived, text.size());
        pending->respond(200, kJson, std::move(text));
      }
    });
  } else {
    // POSTs outside /invoke/ get 404.
    pending->error(404, "not found");
  }
}

}  // namespace

// app is passed as user data with no destroy notify, so it must outlive every request the context
// hands to handle.
void registerAppScheme(WebKitWebContext* context, Application& app) {
  webkit_web_context_register_uri_scheme(context, kScheme, handle, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace quillo::host
