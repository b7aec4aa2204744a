// File: http_server.h — the dispatcher over loopback HTTP.
//
// Binds 127.0.0.1 only. Every request must carry the random token of this run (query
// parameter `token` or header `X-Quillo-Token`); the UI's entry page is served with the token
// in its address, and its script sends the header.
//   GET  /?token=…            the built UI (same files the desktop app embeds)
//   POST /invoke/<command>    JSON body of named arguments → 200 JSON / binary, or an error
//                             status with the message as a UTF-8 text body
#pragma once

namespace quillo::bridge {

int runHttpServer(unsigned short port);

}  // namespace quillo::bridge
