// post_model end to end: the real HTTP client against loopback servers started here.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/model/model_request.h"
#include "core/util/json_parse.h"
#include "dispatch/commands.h"
#include "dispatch/fake_client.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

using namespace std::chrono_literals;

// The client honours proxy settings from the environment; the loopback servers are reached
// directly whatever the machine's settings. Set before any test starts a thread.
[[maybe_unused]] const bool kLoopbackWithoutProxy =
    ::setenv("no_proxy", "127.0.0.1,localhost", 1) == 0;

// One request as LoopbackServer parsed it: headers stay in arrival order with names as sent, and
// the body is exactly Content-Length bytes.
struct Request {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Loops because send may write only part of the data; MSG_NOSIGNAL turns a write to a hung-up
// client into an error instead of a SIGPIPE that would end the test process. It returns false on
// an error or a zero-byte write.
bool sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes a minimal response with Content-Length and Connection: close; each extra header must end
// in CRLF because it goes right before the blank line. Send failures are ignored.
void respond(int fd, int status, std::string_view body, std::string_view extraHeaders = {}) {
  std::string head = "HTTP/1.1 " + std::to_string(status) +
                     " X\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n";
  head += extraHeaders;
  head += "\r\n";
  sendAll(fd, head);
  sendAll(fd, body);
}

// A loopback HTTP/1.1 server on 127.0.0.1 and a free port: one thread per connection, each
// handing its parsed request to `handler`, which writes the answer on the socket.
class LoopbackServer {
 public:
  using Handler = std::function<void(int fd, const Request& request, LoopbackServer& server)>;

  // The zeroed address leaves port 0, so bind takes a free port, which getsockname then reads
  // back. A failure is recorded, but construction carries on.
  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  // Sets stopping_, which every loop below checks at least every 50 ms. The acceptor is joined
  // first because it alone appends to connections_, so that list no longer grows while it is
  // joined.
  ~LoopbackServer() {
    stopping_ = true;
    acceptor_.join();
    for (auto& connection : connections_) connection.join();
    ::close(listener_);
  }

  // url("") gives the base with ":port" and no path, which the tests slice to get the port.
  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  bool stopping() const { return stopping_; }

  // Holds the connection without answering until the client hangs up or the server stops.
  void waitForHangUp(int fd) {
    // Polls in 50 ms steps so stopping_ is seen; a recv of zero or an error means the client
    // closed, and any bytes read are dropped.
    while (!stopping_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char c;
        if (::recv(fd, &c, 1, 0) <= 0) return;
      }
    }
  }

 private:
  // Each accepted connection gets its own thread, which runs the handler only on a complete
  // request and always closes the socket afterwards; the threads are joined in the destructor.
  void acceptLoop() {
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      connections_.emplace_back([this, fd] {
        Request request;
        if (readRequest(fd, request)) handler_(fd, request, *this);
        ::close(fd);
      });
    }
  }

  // Gathers data until the blank line after the head, parses the head once, then waits for the
  // body. Content-Length is matched case-sensitively, and a missing one means an empty body. It
  // returns false if the peer closes early or the server stops.
  bool readRequest(int fd, Request& request) {
    std::string data;
    std::size_t headEnd = std::string::npos;
    std::size_t contentLength = 0;
    while (!stopping_) {
      if (headEnd == std::string::npos) {
        headEnd = data.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
          parseHead(data.substr(0, headEnd), request);
          for (const auto& [name, value] : request.headers) {
            if (name == "Content-Length") contentLength = std::stoul(value);
          }
        }
      }
      // The +4 skips the CRLFCRLF; for example, a 100-byte head with Content-Length 10 needs 114
      // bytes in hand, and bytes past the body are ignored.
      if (headEnd != std::string::npos && data.size() >= headEnd + 4 + contentLength) {
        request.body = data.substr(headEnd + 4, contentLength);
        return true;
      }
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char chunk[65536];
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      data.append(chunk, static_cast<std::size_t>(n));
    }
    return false;
  }

  // Splits on CRLF. The first line is cut at its first two spaces into method and target; later
  // lines are cut at the first ": ", and lines without one are skipped. The <= bound also reads a
  // last line that has no trailing CRLF.
  static void parseHead(const std::string& head, Request& request) {
    std::size_t lineStart = 0;
    bool first = true;
    while (lineStart <= head.size()) {
      auto lineEnd = head.find("\r\n", lineStart);
      if (lineEnd == std::string::npos) lineEnd = head.size();
      const std::string line = head.substr(lineStart, lineEnd - lineStart);
      if (first) {
        const auto space1 = line.find(' ');
        const auto space2 = line.find(' ', space1 + 1);
        request.method = line.substr(0, space1);
        request.target = line.substr(space1 + 1, space2 - space1 - 1);
        first = false;
      } else if (const auto colon = line.find(": "); colon != std::string::npos) {
        request.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
      }
      lineStart = lineEnd + 2;
    }
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

// The request as the server saw it, as JSON: method, target, the headers the client was given
// and the raw body text.
void echo(int fd, const Request& request, LoopbackServer&) {
  // Drops Host, User-Agent, Accept and Content-Length, which the client adds itself, so only the
  // headers the call was given are echoed.
  Json headers = Json::object();
  for (const auto& [name, value] : request.headers) {
    if (name != "Host" && name != "User-Agent" && name != "Accept" && name != "Content-Length") {
      headers[name] = value;
    }
  }
  const Json seen = {{"method", request.method},
                     {"target", request.target},
                     {"headers", headers},
                     {"body", request.body}};
  respond(fd, 200, dumpCompact(seen), "Content-Type: application/json\r\n");
}

// Each call builds its own dispatcher, executor and host services carrying `client`, so concurrent
// calls share nothing but the server.
Reply post(const std::string& url, const Json& headers, const Json& body,
           const ModelClient& client = {}) {
  HostServices services;
  services.modelClient = client;
  ImmediateExecutor executor;
  Dispatcher dispatcher(buildCommandTable(services), executor);
  return dispatcher.callNow("post_model", {{"url", url}, {"headers", headers}, {"body", body}});
}

// "<ok>" makes an EXPECT_EQ on error text print a readable mismatch when the call succeeded.
std::string errorOf(const Reply& reply) { return reply.ok() ? "<ok>" : reply.error(); }

// [status, body] from an answer.
std::pair<int, std::string> answerOf(const Reply& reply) {
  // The answer is the [status, body] pair that postModel builds.
  const Json answer = answerJson(reply.value());
  return {answer.at(0).get<int>(), answer.at(1).get<std::string>()};
}

TEST(PostModel, SendsTheNormalisedUrlHeadersAndSortedBody) {
  LoopbackServer server(echo);
  // Keeps ":port" so the cases can append it to different host spellings.
  const std::string port = server.url("").substr(std::string("http://127.0.0.1").size());
  // The quote and backslash check that header values reach the server intact through the client's
  // configuration text.
  const Json headers = {{"x-api-key", "k\"e\\y"},
                        {"Content-Type", "application/json"},
                        {"anthropic-version", "2023-06-01"}};
  const Json body =
      parseJson(
          R"({"model":"m","messages":[{"role":"user","content":"第一行\n\"二\""}],"stream":false})")
          .value();

  const struct {
    std::string url;
    const char* target;
  } cases[] = {
      {"HTTP://127.0.0.1" + port, "/"},
      {"http://127.0.0.1" + port + "/v1/./x/../messages?q=a b", "/v1/messages?q=a%20b"},
      {"http://0x7f.0.0.1" + port + "/%7e", "/%7e"},
  };
  for (const auto& c : cases) {
    auto reply = post(c.url, headers, body);
    ASSERT_TRUE(reply) << c.url << ": " << reply.error();
    const auto [status, text] = answerOf(reply);
    EXPECT_EQ(status, 200);
    const Json seen = parseJson(text).value();
    EXPECT_EQ(seen["method"], "POST");
    EXPECT_EQ(seen["target"], c.target) << c.url;
    EXPECT_EQ(seen["headers"]["x-api-key"], "k\"e\\y");
    EXPECT_EQ(seen["headers"]["Content-Type"], "application/json");
    EXPECT_EQ(seen["headers"]["anthropic-version"], "2023-06-01");
    // The body arrives compact with object keys sorted, whatever their order in the call.
    EXPECT_EQ(
        seen["body"],
        R"({"messages":[{"content":"第一行\n\"二\"","role":"user"}],"model":"m","stream":false})");
  }
}

// Every status comes back as an answer, not a refusal; trailing newlines and empty bodies survive,
// even though the client appends the status after a newline of its own.
TEST(PostModel, AnswersWhateverStatusAndBodyTheServerSent) {
  const struct {
    const char* path;
    int status;
    std::string body;
  } cases[] = {
      {"/unauthorised", 401, R"({"error":{"type":"authentication_error","message":"bad key"}})"},
      {"/line-feed", 200, "{\"a\":1}\n"},
      {"/lines", 500, "one\ntwo\n\n"},
      {"/empty", 204, ""},
      {"/moved", 302, "see elsewhere"},
  };
  LoopbackServer server([&](int fd, const Request& request, LoopbackServer&) {
    for (const auto& c : cases) {
      if (request.target == c.path) {
        // A redirect is answered as such, never followed.
        respond(fd, c.status, c.status == 204 ? "" : c.body,
                c.status == 302 ? "Location: /line-feed\r\n" : "");
        return;
      }
    }
    respond(fd, 404, "");
  });
  for (const auto& c : cases) {
    auto reply = post(server.url(c.path), Json::object(), Json::object());
    ASSERT_TRUE(reply) << c.path << ": " << reply.error();
    EXPECT_EQ(answerOf(reply), std::make_pair(c.status, c.body)) << c.path;
  }
}

TEST(PostModel, ResponsesOverFourMebibytesFailEvenWithoutADeclaredLength) {
  // Chunked bodies carry no length, so only the host's own limit can stop them.
  LoopbackServer server([](int fd, const Request& request, LoopbackServer&) {
    // The /declared answer states its length, so the client itself can refuse it; the other paths
    // send chunks, which leaves only the host's output limit to stop them.
    const std::size_t limit = model::kMaxResponseBytes;
    if (request.target == "/declared") {
      respond(fd, 200, std::string(limit + 1, 'd'));
      return;
    }
    // /exact sends exactly the limit; any other path sends one byte more.
    const std::size_t size = request.target == "/exact" ? limit : limit + 1;
    sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    const std::string block(65536, 'x');
    for (std::size_t sent = 0; sent < size;) {
      const std::size_t n = std::min(block.size(), size - sent);
      char length[32];
      // Each chunk is preceded by its length in hex and followed by CRLF.
      std::snprintf(length, sizeof length, "%zx\r\n", n);
      if (!sendAll(fd, length) || !sendAll(fd, std::string_view(block).substr(0, n)) ||
          !sendAll(fd, "\r\n")) {
        return;  // the client was stopped
      }
      sent += n;
    }
    sendAll(fd, "0\r\n\r\n");
  });

  // A body of exactly the limit passes in full; one byte more fails on either path with
  // kConnectionFailed.
  auto exact = post(server.url("/exact"), Json::object(), nullptr);
  ASSERT_TRUE(exact) << exact.error();
  EXPECT_EQ(answerOf(exact).second.size(), model::kMaxResponseBytes);
  EXPECT_EQ(errorOf(post(server.url("/over"), Json::object(), nullptr)),
            model::text::kConnectionFailed);
  EXPECT_EQ(errorOf(post(server.url("/declared"), Json::object(), nullptr)),
            model::text::kConnectionFailed);
}

TEST(PostModel, TimesOutWhenTheServerNeverAnswers) {
  LoopbackServer server(
      [](int fd, const Request&, LoopbackServer& self) { self.waitForHangUp(fd); });
  // With a one-second limit, the client's own time limit ends the wait, and waitForHangUp returns
  // once the client closes.
  ModelClient client;
  client.timeLimitSeconds = 1;
  EXPECT_EQ(errorOf(post(server.url(), Json::object(), nullptr, client)), model::text::kTimedOut);
}

TEST(PostModel, MapsClientFailuresToTheirTexts) {
  // A port that was free a moment ago refuses the connection.
  int port = 0;
  {
    // The server is destroyed at the end of the block, so nothing listens on its port afterwards.
    LoopbackServer closed([](int, const Request&, LoopbackServer&) {});
    port = std::stoi(closed.url("").substr(std::string("http://127.0.0.1:").size()));
  }
  EXPECT_EQ(errorOf(post("http://127.0.0.1:" + std::to_string(port) + "/", Json::object(), 1)),
            model::text::kConnectionFailed);

  // Each FakeClient runs its shell script as the client program, one script per outcome that
  // postModel maps to a text.
  const FakeClient sleeper("exec sleep 30");
  const FakeClient refusesInput("exec 0<&-; sleep 2; exit 0");
  const FakeClient printsNoStatus("cat >/dev/null; printf 'body only'");
  const FakeClient printsBadStatus("cat >/dev/null; printf 'body\\n2xx'");
  const FakeClient printsBadText("cat >/dev/null; printf '\\377\\n200'");
  const FakeClient killedBySignal("cat >/dev/null; kill -9 $$");
  const FakeClient timedOut("cat >/dev/null; exit 28");
  const FakeClient failed("cat >/dev/null; exit 7");
  // Only the sleeper is meant to meet the host's own limit; the others get room to end by
  // themselves however slowly a busy machine starts them.
  const struct {
    std::string program;
    Json body;
    std::chrono::milliseconds grace;
    const char* expected;
  } cases[] = {
      {"/nonexistent/curl", nullptr, 30s, model::text::kCannotStart},
      {sleeper.path(), nullptr, 300ms, model::text::kTimedOut},
      // More than a pipe holds, so the write cannot finish before the client hangs up.
      {refusesInput.path(), std::string(1 << 20, 'b'), 30s, model::text::kSendFailed},
      {printsNoStatus.path(), nullptr, 30s, model::text::kIncomplete},
      {printsBadStatus.path(), nullptr, 30s, model::text::kBadStatus},
      {printsBadText.path(), nullptr, 30s, model::text::kBadEncoding},
      {killedBySignal.path(), nullptr, 30s, model::text::kConnectionFailed},
      {timedOut.path(), nullptr, 30s, model::text::kTimedOut},
      {failed.path(), nullptr, 30s, model::text::kConnectionFailed},
  };
  for (const auto& c : cases) {
    // timeLimitSeconds 0 makes the host's limit the grace alone: 300 ms for the sleeper, which
    // then ends as TimedOut, and 30 s for the others.
    ModelClient client;
    client.program = c.program;
    client.timeLimitSeconds = 0;
    client.grace = c.grace;
    EXPECT_EQ(errorOf(post("http://127.0.0.1:9/", Json::object(), c.body, client)), c.expected)
        << c.program;
  }
}

TEST(PostModel, RefusesBadRequestsBeforeStartingAnything) {
  // Any request that got past validation would answer kCannotStart, so each expected text shows it
  // was refused before a process started.
  ModelClient missing;
  missing.program = "/nonexistent/curl";  // a started client would answer kCannotStart
  const struct {
    const char* url;
    Json headers;
    std::string expected;
  } cases[] = {
      {"127.0.0.1/v1", Json::object(), model::text::kBadUrl},
      {"http://[::1/", Json::object(), model::text::kBadUrl},
      {"ftp://127.0.0.1/", Json::object(), model::text::kNotHttp},
      {"file:///etc/passwd", Json::object(), model::text::kNotHttp},
      {"http://127.0.0.1/", {{"authorization", "Bearer k"}}, model::text::kBadHeader},
      {"http://127.0.0.1/",
       {{"Authorization", "Bearer k\r\nX-Injected: 1"}},
       model::text::kBadHeader},
      {"http://127.0.0.1/",
       {{"Authorization", 5}},
       "invalid args `headers` for command `post_model`: invalid type: integer `5`, expected a "
       "string"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(post(c.url, c.headers, nullptr, missing)), c.expected) << c.url;
  }
}

// Every process's command line and environment, read while a request is under way.
bool anyProcessHolds(const std::string& needle, bool& sawClient) {
  // Scans only numeric /proc entries, reading each process's cmdline and environ; a file that
  // cannot be read gives empty text.
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    for (const char* file : {"cmdline", "environ"}) {
      std::ifstream in(entry.path() / file, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      if (text.find(needle) != std::string::npos) found = true;
      if (std::string(file) == "cmdline" &&
          text.starts_with(std::string("/usr/bin/curl\0-q", 16))) {
        sawClient = true;
      }
    }
  }
  return found;
}

TEST(PostModel, TheKeyIsOnNoCommandLineWhileARequestRuns) {
  std::mutex mutex;
  std::condition_variable changed;
  bool arrived = false;
  bool release = false;
  // The handler holds the request until `release`, so the client process is still running while
  // /proc is scanned.
  LoopbackServer server([&](int fd, const Request&, LoopbackServer&) {
    std::unique_lock lock(mutex);
    arrived = true;
    changed.notify_all();
    // The 20 s bound keeps a broken run from hanging the test.
    changed.wait_for(lock, 20s, [&] { return release; });
    respond(fd, 200, "done");
  });
  // Built at run time, so the test binary's own text does not hold it either.
  const std::string key = "sk-" + std::to_string(::getpid()) + "-bf9c1e0d77a24f5e";

  Reply reply = fail("not answered");
  std::thread caller([&] {
    reply = post(server.url("/slow"), {{"Authorization", "Bearer " + key}}, {{"k", key}});
  });
  bool sawClient = false;
  bool requestArrived = false;
  {
    std::unique_lock lock(mutex);
    requestArrived = changed.wait_for(lock, 20s, [&] { return arrived; });
  }
  // The scan runs after the request has reached the server and before it is released.
  const bool leaked = anyProcessHolds(key, sawClient);
  {
    std::lock_guard lock(mutex);
    release = true;
    changed.notify_all();
  }
  caller.join();
  EXPECT_TRUE(requestArrived);
  // Without this check an empty scan would pass the leak assertion vacuously.
  EXPECT_TRUE(sawClient) << "the client's command line was not found, so nothing was checked";
  EXPECT_FALSE(leaked) << "a process's command line or environment holds the key";
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(answerOf(reply), std::make_pair(200, std::string("done")));
}

TEST(PostModel, OverlappingCallsEachRunTheirOwnClient) {
  // Neither request is answered before both have arrived, so the calls must overlap.
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  // Each handler waits until both requests have arrived; calls run one after the other would time
  // out and answer 503.
  LoopbackServer server([&](int fd, const Request& request, LoopbackServer&) {
    bool together = false;
    {
      std::unique_lock lock(mutex);
      ++arrived;
      changed.notify_all();
      together = changed.wait_for(lock, 20s, [&] { return arrived >= 2; });
    }
    respond(fd, together ? 200 : 503, request.body);
  });
  Reply first = fail("not answered");
  Reply second = fail("not answered");
  std::thread a([&] { first = post(server.url("/a"), Json::object(), {{"call", 1}}); });
  std::thread b([&] { second = post(server.url("/b"), Json::object(), {{"call", 2}}); });
  a.join();
  b.join();
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(second) << second.error();
  // Each reply echoes its own body, so the answers were not crossed between the calls.
  EXPECT_EQ(answerOf(first), std::make_pair(200, std::string(R"({"call":1})")));
  EXPECT_EQ(answerOf(second), std::make_pair(200, std::string(R"({"call":2})")));
}

}  // namespace
}  // namespace quillo::dispatch
