/*
 * Parses HTTP/1.1 request heads, reads them from a socket, and writes plain responses. HttpReader
 * keeps one buffer per connection. nextHead reads until the blank line and parses the head, then
 * the caller checks contentLength before readBody takes exactly that many bytes. Bytes past a
 * request stay buffered for the next nextHead, so pipelined requests are not lost. A per-request
 * deadline and an idle timeout, both from HttpTimeouts, bound every wait.
 */
#include "bridge/http_message.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

namespace quillo::bridge {

namespace {

// The most a request's head may make us hold: a few cookies and headers. Bodies are bounded
// per route by the server, before they are read.
constexpr std::size_t kMaxHead = 64 * 1024;

// Casting each char to unsigned char before tolower keeps bytes above 127 out of the negative
// range that tolower does not accept.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Leading spaces and tabs are cut, and trailing ones along with a stray '\r'. For example "  t1 "
// becomes "t1", and an all-blank string becomes "".
std::string trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  const auto end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Any status not listed, 500 included, is given "Internal Server Error".
const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 503:
      return "Service Unavailable";
    default:
      return "Internal Server Error";
  }
}

}  // namespace

// Each %XX becomes one byte, so "%5F" gives '_' and "ab%20c" gives "ab c". A '%' with fewer than
// two characters after it, or with a non-hex digit, makes the whole decode fail.
std::optional<std::string> percentDecode(const std::string& text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      auto hexValue = [](char h) -> int {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        return -1;
      };
      const int hi = hexValue(text[i + 1]);
      const int lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// A missing header and an empty one both come back as "".
std::string HttpRequest::header(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? "" : it->second;
}

// Walks the '&'-separated pairs and returns the first whose raw name matches. A name without '='
// gives "", as does a value with a bad escape. With "token=ab%20c&x", "token" yields "ab c" and
// "x" yields "".
std::string HttpRequest::queryParam(const std::string& name) const {
  std::size_t start = 0;
  while (start <= query.size()) {
    const auto end = std::min(query.find('&', start), query.size());
    const std::string pair = query.substr(start, end - start);
    const auto eq = pair.find('=');
    if (pair.substr(0, eq) == name) {
      if (eq == std::string::npos) return "";
      return percentDecode(pair.substr(eq + 1), true).value_or("");
    }
    start = end + 1;
  }
  return "";
}

// Splits the Cookie header on ';' and trims each item. The value comes back undecoded, so "a=1;
// quillo_token=zz" yields "zz".
std::string HttpRequest::cookie(const std::string& name) const {
  std::istringstream cookies(header("cookie"));
  std::string item;
  while (std::getline(cookies, item, ';')) {
    item = trim(item);
    const auto eq = item.find('=');
    if (eq != std::string::npos && item.substr(0, eq) == name) return item.substr(eq + 1);
  }
  return "";
}

// HTTP/1.0 stays open only when asked to, and 1.1 stays open unless told to close. The value is
// lower-cased, so "Keep-Alive" counts.
bool HttpRequest::keepAlive() const {
  const std::string connection = lower(header("connection"));
  if (version == "HTTP/1.0") return connection == "keep-alive";
  return connection != "close";
}

HttpResponse HttpResponse::text(int status, std::string message) {
  return HttpResponse{status, "text/plain; charset=utf-8", std::move(message), {}, false};
}

std::string HttpResponse::serialize(bool keepAlive) const {
  std::string out = head(keepAlive);
  if (!headOnly) out += body;
  return out;
}

// Content-Length always states body.size(), so a HEAD answer announces the length the GET would
// send. extraHeaders goes before the blank line, so each of its lines must end in CRLF.
std::string HttpResponse::head(bool keepAlive) const {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
  if (!contentType.empty()) out += "Content-Type: " + contentType + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
  out += extraHeaders;
  out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return out;
}

// Expects the head without its closing blank line. Lines are split on '\n' and a trailing '\r' is
// dropped, so bare-LF heads parse too.
std::optional<HttpRequest> parseRequestHead(const std::string& head) {
  std::istringstream lines(head);
  std::string line;
  if (!std::getline(lines, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  HttpRequest request;
  std::istringstream first(line);
  std::string target;
  if (!(first >> request.method >> target >> request.version)) return std::nullopt;
  if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0") return std::nullopt;
  const auto q = target.find('?');
  // Only the path is decoded, and '+' stays literal there. The decoded path must still start with
  // '/'.
  auto path = percentDecode(target.substr(0, q), false);
  if (!path || path->empty() || (*path)[0] != '/') return std::nullopt;
  request.path = *path;
  if (q != std::string::npos) request.query = target.substr(q + 1);
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) return std::nullopt;
    // A repeated header keeps its last value.
    request.headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
  }
  return request;
}

// Returns true after a single recv has appended at least one byte. begun is fixed before the loop,
// so a retry after EINTR keeps the same rule.
bool HttpReader::fill() {
  using Clock = std::chrono::steady_clock;
  // Waiting for a request's first byte is bounded by the idle time alone; once it has begun,
  // also by the request's deadline.
  const bool begun = !buffer_.empty() || deadline_ != Clock::time_point{};
  for (;;) {
    auto wait = timeouts_.idle;
    if (begun) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
      if (left.count() <= 0) return false;
      // With 5000 ms left before the deadline and a 30000 ms idle time, poll waits 5000 ms.
      wait = std::min(wait, left);
    }
    pollfd ready{fd_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(wait.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;  // timed out, or the poll failed
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A return of zero is the peer closing, which ends the connection like an error.
    if (n <= 0) return false;
    // The request clock starts at its first byte, not at connection time.
    if (!begun) deadline_ = Clock::now() + timeouts_.request;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

std::optional<HttpRequest> HttpReader::nextHead() {
  deadline_ = {};
  // Leftover bytes mean the next request has already begun, so its deadline runs from now.
  if (!buffer_.empty()) deadline_ = std::chrono::steady_clock::now() + timeouts_.request;
  std::size_t headEnd;
  while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
    // The size check applies before each further read, so the buffer can pass kMaxHead by up to
    // one chunk before it is refused.
    if (buffer_.size() > kMaxHead || !fill()) return std::nullopt;
  }
  auto request = parseRequestHead(buffer_.substr(0, headEnd));
  // Removes the head and its four-byte terminator even when parsing failed. What remains is the
  // body start or the next request.
  buffer_.erase(0, headEnd + 4);
  return request;
}

// Bytes already buffered count toward the body first. Any surplus stays for the next head.
bool HttpReader::readBody(HttpRequest& request, std::size_t length) {
  while (buffer_.size() < length) {
    if (!fill()) return false;
  }
  request.body = buffer_.substr(0, length);
  buffer_.erase(0, length);
  return true;
}

// Any Transfer-Encoding header is refused. Only plain digits are accepted, so "15" gives 15 while
// "-1", "+5" and " 15" give nothing.
std::optional<std::size_t> contentLength(const HttpRequest& request) {
  if (!request.header("transfer-encoding").empty()) return std::nullopt;
  const std::string text = request.header("content-length");
  if (text.empty()) return 0;
  // Twelve digits are far past any body we take, and cannot overflow.
  if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 12)
    return std::nullopt;
  return static_cast<std::size_t>(std::stoull(text));
}

}  // namespace quillo::bridge
