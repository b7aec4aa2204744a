// File: http_message.h — the small HTTP/1.1 subset quillo-bridge speaks: requests with
// Content-Length bodies (no chunked uploads), keep-alive, and plain responses.
#pragma once

#include <chrono>
#include <cstddef>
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

// How long a connection may keep us waiting. A client that sends nothing, or sends a request
// a byte at a time, would otherwise hold its connection (and the thread serving it) for ever.
struct HttpTimeouts {
  // Between requests, and for every further piece of a request: no byte for this long closes
  // the connection.
  std::chrono::milliseconds idle{30000};
  // From a request's first byte until its head and body are all in.
  std::chrono::milliseconds request{120000};
};

// Reads successive requests from a connected socket: first the head, so that the caller can
// refuse a request (and its size) before any of its body is read, then the body.
class HttpReader {
 public:
  HttpReader(int fd, HttpTimeouts timeouts) : fd_(fd), timeouts_(timeouts) {}
  // The next request's head, or nothing at end of stream, on a timeout, or on a malformed or
  // oversized head.
  std::optional<HttpRequest> nextHead();
  // Reads the body of the request whose head came last (`length` bytes, see `contentLength`)
  // into `request.body`; false when the peer goes away or is too slow.
  bool readBody(HttpRequest& request, std::size_t length);

 private:
  bool fill();
  int fd_;
  HttpTimeouts timeouts_;
  std::string buffer_;
  std::chrono::steady_clock::time_point deadline_;  // of the request being read
};

// The declared body length: 0 without one, nothing when it is malformed or the body is sent
// in chunks (not supported).
std::optional<std::size_t> contentLength(const HttpRequest& request);

// Parses the head (request line and headers) of a request; nothing if malformed.
std::optional<HttpRequest> parseRequestHead(const std::string& head);

}  // namespace quillo::bridge
