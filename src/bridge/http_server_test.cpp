#include "bridge/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "assets/embedded_files.h"
#include "dispatch/identity.h"
#include "dispatch/served_images.h"

namespace quillo::bridge {
namespace {

using namespace std::chrono_literals;

// A server on a free port with a small connection cap and short timeouts, served by its own
// thread for the length of one test.
class HttpServerTest : public ::testing::Test {
 protected:
  static constexpr std::size_t kCap = 8;

  void SetUp() override {
    HttpServerOptions options;
    options.maxConnections = kCap;
    options.timeouts.idle = 300ms;
    options.timeouts.request = 1500ms;
    server_ = std::make_unique<HttpServer>(options);
    ASSERT_TRUE(server_->listen().ok());
    runner_ = std::thread([this] { server_->run(); });
  }
  void TearDown() override {
    for (int fd : open_) ::close(fd);
    server_->stop();
    runner_.join();
    server_.reset();
  }

  // A connected socket that gives up on a silent server after 10 s (a failure, not a hang).
  int connectToServer() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(fd, 0);
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server_->port());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    open_.push_back(fd);
    return fd;
  }

  std::string head(const std::string& requestLine, const std::string& extra) const {
    return requestLine + "\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) + "\r\n" + extra +
           "\r\n";
  }

  static void sendText(int fd, const std::string& text) {
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
  }

  // Everything the server sends until it closes the connection (or the wait runs out).
  static std::string readUntilClosed(int fd) {
    std::string out;
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      out.append(chunk, static_cast<std::size_t>(n));
    }
    return out;
  }

  // True when the server closed the connection: end of stream, not our own wait running out.
  static bool closedByServer(int fd) {
    char byte;
    for (;;) {
      const ssize_t n = ::recv(fd, &byte, 1, 0);
      if (n > 0) continue;
      return n == 0 || errno == ECONNRESET;
    }
  }

  static std::size_t threadCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
      ++n;
    return n;
  }

  std::string versionRequest() const {
    return head(
        "POST /invoke/version HTTP/1.1",
        "X-Quillo-Token: " + server_->token() + "\r\nContent-Length: 0\r\nConnection: close\r\n");
  }

  std::unique_ptr<HttpServer> server_;
  std::thread runner_;
  std::vector<int> open_;
};

TEST_F(HttpServerTest, RefusesFromTheHeadWithoutReadingTheBody) {
  const std::string token = "X-Quillo-Token: " + server_->token() + "\r\n";
  struct Case {
    const char* why;
    std::string head;
    std::string status;
    std::string body;
  };
  // Each head announces a body that is never sent: answering at all proves it was not awaited.
  const Case cases[] = {
      {"no token, a gigabyte announced",
       head("POST /invoke/read_local_file HTTP/1.1", "Content-Length: 1000000000\r\n"),
       "HTTP/1.1 401", "missing or wrong token"},
      {"wrong token",
       head("POST /invoke/inspect_paths HTTP/1.1",
            "X-Quillo-Token: nope\r\nContent-Length: 1000000000\r\n"),
       "HTTP/1.1 401", "missing or wrong token"},
      {"foreign origin",
       head("POST /invoke/inspect_paths HTTP/1.1",
            token + "Origin: http://evil.example\r\nContent-Length: 900000000\r\n"),
       "HTTP/1.1 403", "forbidden"},
      {"command without arguments",
       head("POST /invoke/emit_open_settings HTTP/1.1", token + "Content-Length: 65537\r\n"),
       "HTTP/1.1 413", "请求内容过大：命令 emit_open_settings 最多接受 64 KB"},
      {"texts and lines over their bound",
       head("POST /invoke/diff_sequences HTTP/1.1", token + "Content-Length: 402653185\r\n"),
       "HTTP/1.1 413", "请求内容过大：命令 diff_sequences 最多接受 384 MB"},
      {"file bytes over their bound",
       head("POST /invoke/read_version_bytes HTTP/1.1", token + "Content-Length: 805306369\r\n"),
       "HTTP/1.1 413", "请求内容过大：命令 read_version_bytes 最多接受 768 MB"},
      {"unknown command", head("POST /invoke/nope HTTP/1.1", token + "Content-Length: 2000000\r\n"),
       "HTTP/1.1 413", "请求内容过大：命令 nope 最多接受 64 KB"},
      {"not a command", head("POST /other HTTP/1.1", token + "Content-Length: 2000000\r\n"),
       "HTTP/1.1 413", "请求内容过大：这个请求最多接受 64 KB"},
      {"chunked body",
       head("POST /invoke/inspect_paths HTTP/1.1", token + "Transfer-Encoding: chunked\r\n"),
       "HTTP/1.1 400", "bad request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const int fd = connectToServer();
    sendText(fd, c.head);
    const std::string answer = readUntilClosed(fd);
    EXPECT_EQ(answer.rfind(c.status, 0), 0u) << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), c.body);
  }
  // A body within its bound is read and answered.
  const int fd = connectToServer();
  sendText(fd, head("POST /invoke/inspect_paths HTTP/1.1",
                    token + "Content-Length: 12\r\nConnection: close\r\n") +
                   R"({"paths":[]})");
  const std::string answer = readUntilClosed(fd);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "[]");
}

TEST_F(HttpServerTest, ServesTheAppIconWhereBrowsersLookForIt) {
  // Core-only builds (the sanitizer run) embed no UI.
  if (assets::findEmbedded("/icon.svg") == nullptr) GTEST_SKIP() << "built without the UI";
  const int fd = connectToServer();
  // The page's own requests carry the token as its cookie.
  sendText(fd, head("GET /favicon.ico HTTP/1.1",
                    "Cookie: quillo_token=" + server_->token() + "\r\nConnection: close\r\n"));
  const std::string answer = readUntilClosed(fd);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_NE(answer.find("Content-Type: image/svg+xml\r\n"), std::string::npos);
  EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4).rfind("<svg", 0), 0u);
}

TEST_F(HttpServerTest, ServesCorePicturesByIdToThePageOnly) {
  const std::string path = dispatch::serveImage({0x89, 'P', 'N', 'G'}, "image/png", "");
  const std::string cookie = "Cookie: quillo_token=" + server_->token() + "\r\n";
  const struct {
    const char* why;
    std::string target;
    std::string extra;
    const char* status;
  } cases[] = {
      {"the page's cookie", path, cookie, "HTTP/1.1 200"},
      {"no token", path, "", "HTTP/1.1 401"},
      {"another site's page", path, cookie + "Origin: http://example.test\r\n", "HTTP/1.1 403"},
      {"an unknown id", "/image/00000000000000000000000000000000", cookie, "HTTP/1.1 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const int fd = connectToServer();
    sendText(fd, head("GET " + c.target + " HTTP/1.1", c.extra + "Connection: close\r\n"));
    const std::string answer = readUntilClosed(fd);
    EXPECT_EQ(answer.rfind(c.status, 0), 0u) << answer;
    if (std::string(c.status).ends_with("200")) {
      EXPECT_NE(answer.find("Content-Type: image/png\r\n"), std::string::npos);
      EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "\x89PNG");
    }
  }
}

TEST_F(HttpServerTest, IdleConnectionsAreCappedAndTheServerKeepsServing) {
  const std::size_t before = threadCount();
  // Five times the cap: connections that send nothing, and some that stop inside a head.
  for (std::size_t i = 0; i < 5 * kCap; ++i) {
    const int fd = connectToServer();
    if (i % 2 == 1) sendText(fd, "GET / HTTP/1.1\r\nHost: ");
  }
  // Accepted in order, so once this answers every earlier connection has been seen.
  const int fd = connectToServer();
  sendText(fd, versionRequest());
  const std::string answer = readUntilClosed(fd);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4),
            "\"" + std::string(identity::kVersion) + "\"");
  EXPECT_LE(threadCount(), before + 2 * kCap);

  // Every idle connection is closed: the ones pushed out at once, the rest after the timeout.
  for (std::size_t i = 0; i < 5 * kCap; ++i) EXPECT_TRUE(closedByServer(open_[i])) << i;
}

TEST_F(HttpServerTest, SlowHeadsAreCutOffAtTheRequestDeadline) {
  const int fd = connectToServer();
  sendText(fd, "POST /invoke/inspect_paths HTTP/1.1\r\n");
  // One header line every 100 ms keeps the connection from being idle; the request deadline
  // (1.5 s) still ends it long before 10 s have passed.
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  while (std::chrono::steady_clock::now() - start < 10s) {
    std::this_thread::sleep_for(100ms);
    const std::string line = "X-Slow: 1\r\n";
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0) {
      closed = true;
      break;
    }
    char byte;
    if (::recv(fd, &byte, 1, MSG_DONTWAIT) == 0) {
      closed = true;
      break;
    }
  }
  EXPECT_TRUE(closed);
  // And the server still answers.
  const int next = connectToServer();
  sendText(next, versionRequest());
  EXPECT_EQ(readUntilClosed(next).rfind("HTTP/1.1 200", 0), 0u);
}

}  // namespace
}  // namespace quillo::bridge
