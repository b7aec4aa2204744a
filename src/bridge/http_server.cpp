#include "bridge/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "assets/embedded_files.h"
#include "bridge/bridge_host.h"
#include "bridge/http_message.h"
#include "core/util/json_parse.h"
#include "core/util/system_error.h"
#include "dispatch/commands.h"
#include "dispatch/served_images.h"
#include "dispatch/worker_pool.h"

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
  // Sends the stream's head and registers it in one step: every event published after the
  // client has seen the head reaches it, and no event is written before the head.
  bool open(int fd, const std::string& head) {
    std::lock_guard lock(mutex_);
    if (!sendAll(fd, head)) return false;
    fds_.push_back(fd);
    return true;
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

// The open connections, each served by its own thread. A connection is idle while it waits
// for (or is still receiving) a request head, busy while a request is answered or an event
// stream is open. At the cap the connection idle longest is shut down for the newcomer, so
// clients that open connections and send nothing cannot lock the others out.
class ConnectionTable {
 public:
  explicit ConnectionTable(std::size_t max) : max_(std::max<std::size_t>(max, 1)) {}

  // False when every connection is busy (or too many are still ending).
  bool admit(int fd) {
    std::unique_lock lock(mutex_);
    // Shut-down connections still count until their threads have ended: together never more
    // than twice the cap. Under a burst of newcomers their threads are still ending; wait a
    // moment for them (accepting pauses meanwhile) rather than turn the newcomer away.
    if (!changed_.wait_for(lock, kEndingWait, [this] { return entries_.size() < 2 * max_; }))
      return false;
    if (live_ >= max_ && !evictIdlestLocked()) return false;
    entries_[fd] = Entry{false, false, Clock::now()};
    ++live_;
    return true;
  }

  void setBusy(int fd, bool busy) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(fd);
    if (it == entries_.end()) return;
    it->second.busy = busy;
    it->second.since = Clock::now();
  }

  // Called by the connection's own thread before it closes the descriptor, so a descriptor in
  // the table is always still open.
  void remove(int fd) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(fd);
    if (it == entries_.end()) return;
    if (!it->second.evicted) --live_;
    entries_.erase(it);
    changed_.notify_all();
  }

  // Frees a connection (and its descriptor) when the process has run out of them.
  bool evictIdlest() {
    std::lock_guard lock(mutex_);
    return evictIdlestLocked();
  }

  void shutdownAll() {
    std::lock_guard lock(mutex_);
    for (auto& [fd, entry] : entries_) ::shutdown(fd, SHUT_RDWR);
  }

  void waitUntilEmpty() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return entries_.empty(); });
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    bool busy;
    bool evicted;
    Clock::time_point since;
  };

  bool evictIdlestLocked() {
    auto idlest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.busy || it->second.evicted) continue;
      if (idlest == entries_.end() || it->second.since < idlest->second.since) idlest = it;
    }
    if (idlest == entries_.end()) return false;
    // Wakes the connection's thread, which then ends it.
    ::shutdown(idlest->first, SHUT_RDWR);
    idlest->second.evicted = true;
    --live_;
    return true;
  }

  // A shut-down connection's thread ends within microseconds unless the machine is starved.
  static constexpr std::chrono::seconds kEndingWait{2};

  const std::size_t max_;
  std::mutex mutex_;
  std::condition_variable changed_;  // an entry was removed
  std::map<int, Entry> entries_;
  std::size_t live_ = 0;  // entries not shut down
};

// Bodies a route accepts, by what its arguments can carry; anything larger is refused from
// the head, unread. A string argument may be a path or a whole document's text, so only
// commands without arguments (and the routes that are not commands) get the small bound.
constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = kKiB * kKiB;
// "{}", the window's label, a few options.
constexpr std::size_t kSmallBody = 64 * kKiB;
// Texts, lines and records: two text versions at their 128 MiB read bound, with room for
// JSON's escapes.
constexpr std::size_t kContentBody = 384 * kMiB;
// File bytes as base64: the general 512 MiB read bound grows by a third, plus its record.
constexpr std::size_t kDocumentBody = 768 * kMiB;

constexpr const char* kInvokePrefix = "/invoke/";

std::size_t bodyLimitOf(const dispatch::Command* command) {
  // An unknown name is answered "not found" whatever it carries.
  if (command == nullptr || command->args.empty()) return kSmallBody;
  for (const auto& arg : command->args) {
    if (arg.kind == dispatch::ArgKind::Bytes) return kDocumentBody;
  }
  return kContentBody;
}

std::string sizeText(std::size_t bytes) {
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
  return std::to_string(bytes / kKiB) + " KB";
}

}  // namespace

struct HttpServer::State {
  explicit State(HttpServerOptions opts)
      : options(opts),
        token(randomToken()),
        services(makeBridgeServices(
            [this](const std::string& name, const Json& payload) { events.emit(name, payload); })),
        pool(std::max(2u, std::thread::hardware_concurrency())),
        executor(pool),
        dispatcher(dispatch::buildCommandTable(services), executor),
        connections(opts.maxConnections) {}

  HttpServerOptions options;
  std::string token;
  unsigned short port = 0;
  int listener = -1;
  std::atomic<bool> stopping{false};
  EventStreams events;
  dispatch::HostServices services;
  dispatch::WorkerPool pool;
  PoolExecutor executor;
  dispatch::Dispatcher dispatcher;
  ConnectionTable connections;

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

  // Everything decided from the head alone: who may ask, and how much body they may send.
  std::optional<HttpResponse> refuseFromHead(const HttpRequest& request, std::size_t length) const {
    if (!hostAllowed(request) || !originAllowed(request))
      return HttpResponse::text(403, "forbidden");
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (!get && request.method != "POST") return HttpResponse::text(405, "method not allowed");
    if (!tokenOk(request, get)) return HttpResponse::text(401, "missing or wrong token");
    std::size_t limit = kSmallBody;
    std::string what = "这个请求";
    if (!get && request.path.rfind(kInvokePrefix, 0) == 0) {
      const std::string name = request.path.substr(std::strlen(kInvokePrefix));
      limit = bodyLimitOf(dispatcher.table().find(name));
      what = "命令 " + name + " ";
    }
    if (length > limit) {
      return HttpResponse::text(413, "请求内容过大：" + what + "最多接受 " + sizeText(limit));
    }
    return std::nullopt;
  }

  HttpResponse handle(const HttpRequest& request, int fd, bool& keepStream) {
    if (request.method == "GET" || request.method == "HEAD")
      return serveGet(request, fd, keepStream);

    auto parsed = request.body.empty() ? Result<Json>(Json::object()) : parseJson(request.body);
    if (!parsed) return HttpResponse::text(400, parsed.error());
    Json args = std::move(*parsed);

    if (request.path.rfind(kInvokePrefix, 0) == 0) {
      std::promise<dispatch::Reply> promise;
      auto answer = promise.get_future();
      dispatcher.call(request.path.substr(std::strlen(kInvokePrefix)), std::move(args),
                      [&promise](dispatch::Reply reply) { promise.set_value(std::move(reply)); });
      return replyToResponse(answer.get());
    }
    return HttpResponse::text(404, "not found");
  }

  static HttpResponse replyToResponse(dispatch::Reply reply) {
    if (!reply) {
      auto response = HttpResponse::text(400, reply.error());
      if (!reply.errorCode().empty())
        response.extraHeaders =
            std::string(dispatch::kFailureCodeHeader) + ": " + reply.errorCode() + "\r\n";
      return response;
    }
    if (const auto* bytes = std::get_if<dispatch::Bytes>(&reply.value())) {
      return HttpResponse{
          200, bytes->contentType, std::string(bytes->data.begin(), bytes->data.end()), {}};
    }
    return HttpResponse{
        200, "application/json; charset=utf-8", dispatch::answerText(std::move(reply.value())), {}};
  }

  HttpResponse serveGet(const HttpRequest& request, int fd, bool& keepStream) {
    if (request.path == "/events") {
      const std::string head =
          "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
          "Connection: keep-alive\r\n\r\n: ready\n\n";
      keepStream = events.open(fd, head);
      return {};
    }
    if (request.path.rfind(dispatch::kImageRoutePrefix, 0) == 0) return serveImage(request);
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

  // A picture the core made for the page. An `<img>` sends no token header: the page's
  // same-site cookie (or the token in the query) lets it through like the page's own files,
  // and the id itself is unguessable.
  static HttpResponse serveImage(const HttpRequest& request) {
    auto image = dispatch::servedImage(request.path);
    if (!image) return HttpResponse::text(404, "not found");
    HttpResponse response{
        200, image->contentType, std::string(image->bytes->begin(), image->bytes->end()), {}};
    if (request.method == "HEAD") response.headOnly = true;
    return response;
  }

  void serveConnection(int fd) {
    HttpReader reader(fd, options.timeouts);
    for (;;) {
      auto request = reader.nextHead();
      if (!request) break;
      connections.setBusy(fd, true);
      const auto length = contentLength(*request);
      if (!length) {
        sendAll(fd, HttpResponse::text(400, "bad request").serialize(false));
        break;
      }
      if (auto refused = refuseFromHead(*request, *length)) {
        // The body stays unread, so the connection cannot carry another request.
        sendAll(fd, refused->serialize(false));
        break;
      }
      if (!reader.readBody(*request, *length)) break;
      bool keepStream = false;
      HttpResponse response = handle(*request, fd, keepStream);
      if (keepStream) {
        // Hold the event stream open until the peer goes away (or the server stops).
        char sink[256];
        while (::recv(fd, sink, sizeof sink, 0) > 0) {
        }
        events.remove(fd);
        break;
      }
      // Head and body go out as they are (a big answer is not copied behind its head);
      // MSG_MORE keeps the head from leaving alone in a packet of its own.
      const bool body = !response.headOnly && !response.body.empty();
      if (!sendAll(fd, response.head(request->keepAlive()), body ? MSG_MORE : 0)) break;
      if (body && !sendAll(fd, response.body)) break;
      if (!request->keepAlive()) break;
      connections.setBusy(fd, false);
    }
    connections.remove(fd);
    ::close(fd);
  }

  // A connection that cannot be served now hears so, instead of being dropped unanswered.
  static void refuseConnection(int fd) {
    sendAll(fd, HttpResponse::text(503, "服务繁忙，请稍后重试").serialize(false));
    ::close(fd);
  }

  void start(int fd) {
    // A client that stops reading must not hold a sending thread for ever either.
    const auto idle = options.timeouts.idle;
    timeval sendTimeout{static_cast<time_t>(idle.count() / 1000),
                        static_cast<suseconds_t>(idle.count() % 1000 * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    if (!connections.admit(fd)) {
      refuseConnection(fd);
      return;
    }
    try {
      std::thread([this, fd] { serveConnection(fd); }).detach();
    } catch (const std::system_error&) {
      // No thread to be had: this connection is refused, the server carries on.
      connections.remove(fd);
      refuseConnection(fd);
      std::this_thread::sleep_for(kResourceBackoff);
    }
  }

  // How long the accept loop waits when the process is out of threads, descriptors or memory:
  // retrying at once would only spin.
  static constexpr std::chrono::milliseconds kResourceBackoff{100};
};

HttpServer::HttpServer(HttpServerOptions options) : state_(std::make_unique<State>(options)) {}

HttpServer::~HttpServer() {
  stop();
  state_->connections.waitUntilEmpty();
  // Queued worker jobs answer connections that have ended; let them run out first.
  state_->pool.finish();
  if (state_->listener >= 0) ::close(state_->listener);
}

Result<Unit> HttpServer::listen() {
  State& s = *state_;
  s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s.listener < 0) return fail(systemErrorText(errno));
  const int on = 1;
  ::setsockopt(s.listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(s.options.port);
  if (::bind(s.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(s.listener, 64) != 0) {
    return fail("cannot listen on 127.0.0.1:" + std::to_string(s.options.port) + ": " +
                systemErrorText(errno));
  }
  socklen_t length = sizeof address;
  ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&address), &length);
  s.port = ntohs(address.sin_port);
  return Unit{};
}

unsigned short HttpServer::port() const { return state_->port; }

const std::string& HttpServer::token() const { return state_->token; }

std::string HttpServer::entryUrl() const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + "/?token=" + state_->token;
}

void HttpServer::run() {
  State& s = *state_;
  while (!s.stopping) {
    const int fd = ::accept4(s.listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      if (s.stopping) {
        ::close(fd);
        break;
      }
      s.start(fd);
      continue;
    }
    if (s.stopping) break;
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      // The waiting connection stays queued; closing the idlest connection frees a descriptor.
      s.connections.evictIdlest();
      std::this_thread::sleep_for(State::kResourceBackoff);
      continue;
    }
    std::fprintf(stderr, "quillo-bridge: accept: %s\n", systemErrorText(errno).c_str());
    std::this_thread::sleep_for(State::kResourceBackoff);
  }
}

void HttpServer::stop() {
  State& s = *state_;
  if (s.stopping.exchange(true)) return;
  if (s.listener >= 0) ::shutdown(s.listener, SHUT_RDWR);  // wakes accept
  s.connections.shutdownAll();
}

int runHttpServer(unsigned short port) {
  std::signal(SIGPIPE, SIG_IGN);
  HttpServerOptions options;
  options.port = port;
  HttpServer server(options);
  if (auto listening = server.listen(); !listening) {
    std::fprintf(stderr, "quillo-bridge: %s\n", listening.error().c_str());
    return 1;
  }
  std::printf("%s\n", server.entryUrl().c_str());
  std::fflush(stdout);
  server.run();
  return 0;
}

}  // namespace quillo::bridge
