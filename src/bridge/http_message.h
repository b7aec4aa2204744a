// File: http_message.h — the small HTTP/1.1 subset quillo-bridge speaks: requests with
// Content-Length bodies (no chunked uploads), keep-alive, and plain responses.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace quillo::bridge {

struct HttpRequest {
  std::string method;
  std::string path;   // percent-decoded, without the query
  std::string query;  // raw, without '?'
  std::string version;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;

  std::string header(const std::string& lowerName) const;
  std::string queryParam(const std::string& name) const;
  std::string cookie(const std::string& name) const;
  bool keepAlive() const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType;
  std::string body;
  std::string extraHeaders;  // complete "Name: value\r\n" lines
  bool headOnly = false;

  static HttpResponse text(int status, std::string message);
  std::string serialize(bool keepAlive) const;
  // The status line and headers alone (the body is sent after it as it is).
  std::string head(bool keepAlive) const;
};

// Decodes %XX escapes (and '+' as space when `plusIsSpace`); nothing for a malformed escape.
std::optional<std::string> percentDecode(const std::string& text, bool plusIsSpace);

// Reads successive requests from a connected socket.
class HttpReader {
 public:
  explicit HttpReader(int fd) : fd_(fd) {}
  // The next request, or nothing at end of stream or on a malformed/oversized request.
  std::optional<HttpRequest> next();

 private:
  bool fill();
  int fd_;
  std::string buffer_;
};

// Parses the head (request line and headers) of a request; nothing if malformed.
std::optional<HttpRequest> parseRequestHead(const std::string& head);

}  // namespace quillo::bridge
