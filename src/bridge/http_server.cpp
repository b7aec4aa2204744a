#include "bridge/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <future>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "bridge/bridge_host.h"
#include "bridge/http_message.h"
#include "core/util/json_parse.h"
#include "core/util/system_error.h"
#include "host/dispatch/commands.h"
#include "host/dispatch/worker_pool.h"
#include "host/identity.h"
#include "host/scheme/embedded_files.h"

namespace quillo::bridge {

namespace {

std::string randomToken() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("getrandom failed");
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

bool sendAll(int fd, std::string_view data, int flags = 0) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | flags);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Event-stream subscribers (GET /events): host events are written to each open stream.
class EventStreams {
 public:
  void add(int fd) {
    std::lock_guard lock(mutex_);
    fds_.push_back(fd);
  }
  void remove(int fd) {
    std::lock_guard lock(mutex_);
    fds_.remove(fd);
  }
  void emit(const std::string& name, const Json& payload) {
    const std::string frame =
        "data: " + dumpCompact(Json{{"name", name}, {"payload", payload}}) + "\n\n";
    std::lock_guard lock(mutex_);
    for (int fd : fds_) sendAll(fd, frame);
  }

 private:
  std::mutex mutex_;
  std::list<int> fds_;
};

class PoolExecutor final : public dispatch::Executor {
 public:
  explicit PoolExecutor(dispatch::WorkerPool& pool) : pool_(pool) {}
  void runOnWorker(std::function<void()> job) override { pool_.post(std::move(job)); }
  void runOnMain(std::function<void()> job) override { job(); }

 private:
  dispatch::WorkerPool& pool_;
};

struct Server {
  std::string token;
  unsigned short port = 0;
  dispatch::Dispatcher* dispatcher = nullptr;
  EventStreams* events = nullptr;

  bool hostAllowed(const HttpRequest& request) const {
    // A page on another site that resolves its own name to 127.0.0.1 still sends its own
    // Host: only our loopback names are served.
    const std::string host = request.header("host");
    const std::string p = ":" + std::to_string(port);
    return host == "127.0.0.1" + p || host == "localhost" + p;
  }
  bool originAllowed(const HttpRequest& request) const {
    const std::string origin = request.header("origin");
    if (origin.empty()) return true;
    const std::string p = ":" + std::to_string(port);
    return origin == "http://127.0.0.1" + p || origin == "http://localhost" + p;
  }
  bool tokenOk(const HttpRequest& request, bool allowCookie) const {
    if (request.queryParam("token") == token || request.header("x-quillo-token") == token)
      return true;
    return allowCookie && request.cookie("quillo_token") == token;
  }

  HttpResponse handle(const HttpRequest& request, int fd, bool& keepStream) const {
    if (!hostAllowed(request) || !originAllowed(request))
      return HttpResponse::text(403, "forbidden");
    if (request.method == "GET" || request.method == "HEAD")
      return serveGet(request, fd, keepStream);
    if (request.method != "POST") return HttpResponse::text(405, "method not allowed");
    if (!tokenOk(request, false)) return HttpResponse::text(401, "missing or wrong token");

    Json args = request.body.empty() ? Json::object() : parseJson(request.body);
    if (args.is_discarded()) return HttpResponse::text(400, "请求不是有效的 JSON 对象");

    const std::string invokePrefix = "/invoke/";
    const std::string hostPrefix = "/host/";
    if (request.path.rfind(invokePrefix, 0) == 0) {
      std::promise<dispatch::Reply> promise;
      auto answer = promise.get_future();
      dispatcher->call(request.path.substr(invokePrefix.size()), std::move(args),
                       [&promise](dispatch::Reply reply) { promise.set_value(std::move(reply)); });
      return replyToResponse(answer.get());
    }
    if (request.path.rfind(hostPrefix, 0) == 0)
      return hostFacility(request.path.substr(hostPrefix.size()), args);
    return HttpResponse::text(404, "not found");
  }

  static HttpResponse replyToResponse(dispatch::Reply reply) {
    if (!reply) return HttpResponse::text(400, reply.error());
    if (const auto* bytes = std::get_if<dispatch::Bytes>(&reply.value())) {
      return HttpResponse{
          200, bytes->contentType, std::string(bytes->data.begin(), bytes->data.end()), {}};
    }
    return HttpResponse{
        200, "application/json; charset=utf-8", dispatch::answerText(std::move(reply.value())), {}};
  }

  // The host facilities a browser page can have here: the version. Dialogs and writes by path
  // belong to the desktop app.
  static HttpResponse hostFacility(const std::string& name, const Json&) {
    if (name == "version") {
      return HttpResponse{
          200, "application/json; charset=utf-8", Json(identity::kVersion).dump(), {}};
    }
    return HttpResponse::text(404, "此功能仅在桌面应用中可用");
  }

  HttpResponse serveGet(const HttpRequest& request, int fd, bool& keepStream) const {
    if (!tokenOk(request, true)) return HttpResponse::text(401, "missing or wrong token");
    if (request.path == "/events") {
      const std::string head =
          "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
          "Connection: keep-alive\r\n\r\n: ready\n\n";
      if (sendAll(fd, head)) {
        events->add(fd);
        keepStream = true;
      }
      return {};
    }
    const auto* file = assets::findEmbedded(request.path);
    if (file == nullptr) return HttpResponse::text(404, "not found");
    auto bytes = assets::decompress(*file);
    if (!bytes) return HttpResponse::text(500, "embedded file is corrupt");
    HttpResponse response{
        200, assets::contentTypeFor(file->path), std::string(bytes->begin(), bytes->end()), {}};
    // The page's own script and style requests carry no token; a strict same-site cookie set
    // with the page lets them through, and never reaches us from another site's page.
    response.extraHeaders =
        "Set-Cookie: quillo_token=" + token + "; Path=/; HttpOnly; SameSite=Strict\r\n";
    if (request.method == "HEAD") response.headOnly = true;
    return response;
  }
};

void serveConnection(const Server& server, int fd) {
  HttpReader reader(fd);
  for (;;) {
    auto request = reader.next();
    if (!request) break;
    bool keepStream = false;
    HttpResponse response = server.handle(*request, fd, keepStream);
    if (keepStream) {
      // Hold the event stream open until the peer goes away.
      char sink[256];
      while (::recv(fd, sink, sizeof sink, 0) > 0) {
      }
      server.events->remove(fd);
      break;
    }
    // Head and body go out as they are (a big answer is not copied behind its head); MSG_MORE
    // keeps the head from leaving alone in a packet of its own.
    const bool body = !response.headOnly && !response.body.empty();
    if (!sendAll(fd, response.head(request->keepAlive()), body ? MSG_MORE : 0)) break;
    if (body && !sendAll(fd, response.body)) break;
    if (!request->keepAlive()) break;
  }
  ::close(fd);
}

}  // namespace

int runHttpServer(unsigned short port) {
  std::signal(SIGPIPE, SIG_IGN);
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    std::fprintf(stderr, "quillo-bridge: %s\n", systemErrorText(errno).c_str());
    return 1;
  }
  const int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 64) != 0) {
    std::fprintf(stderr, "quillo-bridge: cannot listen on 127.0.0.1:%u: %s\n", port,
                 systemErrorText(errno).c_str());
    return 1;
  }
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

  EventStreams events;
  auto services = makeBridgeServices(
      [&events](const std::string& name, const Json& payload) { events.emit(name, payload); });
  dispatch::WorkerPool pool(std::max(2u, std::thread::hardware_concurrency()));
  PoolExecutor executor(pool);
  dispatch::Dispatcher dispatcher(dispatch::buildCommandTable(services), executor);

  Server server;
  server.token = randomToken();
  server.port = ntohs(address.sin_port);
  server.dispatcher = &dispatcher;
  server.events = &events;

  std::printf("http://127.0.0.1:%u/?token=%s\n", server.port, server.token.c_str());
  std::fflush(stdout);

  for (;;) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) continue;
      std::fprintf(stderr, "quillo-bridge: accept: %s\n", systemErrorText(errno).c_str());
      return 1;
    }
    std::thread([&server, fd] { serveConnection(server, fd); }).detach();
  }
}

}  // namespace quillo::bridge
