// File: http_server.h — the dispatcher over loopback HTTP.
//
// Binds 127.0.0.1 only. Every request must carry the random token of this run (query
// parameter `token` or header `X-Quillo-Token`); the UI's entry page is served with the token
// in its address, and its script sends the header.
//   GET  /?token=…            the built UI (same files the desktop app embeds)
//   POST /invoke/<command>    JSON body of named arguments → 200 JSON / binary, or an error
//                             status with the message as a UTF-8 text body
//
// What a client can make the server spend is bounded before authentication: the Host, Origin
// and token are checked from the request head, and the body's declared size against the
// route's bound, before any body byte is read. Connections are capped: when all are taken, the
// one idle longest is closed for the newcomer, or the newcomer gets 503 when every one is busy.
// Idle and slow connections time out. A resource failure (no thread, no descriptor) refuses or
// delays one connection and never ends the server.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "bridge/http_message.h"
#include "core/util/result.h"

namespace quillo::bridge {

struct HttpServerOptions {
  unsigned short port = 0;  // 0: any free port
  // Each connection is served by its own thread while it lives; this bounds both.
  std::size_t maxConnections = 64;
  HttpTimeouts timeouts;
};

class HttpServer {
 public:
  explicit HttpServer(HttpServerOptions options);
  ~HttpServer();  // stop(), then waits for every connection to end
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; the message names the port and the system's reason on failure.
  Result<Unit> listen();
  unsigned short port() const;
  const std::string& token() const;
  // The page's address with the token: what the bridge prints first.
  std::string entryUrl() const;

  // Accepts and serves connections until `stop` (from another thread).
  void run();
  void stop();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The bridge's `--http [PORT]` mode: listens, prints the entry URL, serves until killed.
int runHttpServer(unsigned short port);

}  // namespace quillo::bridge
