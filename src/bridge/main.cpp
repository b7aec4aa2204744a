// quillo-bridge: the command dispatcher of the desktop app without its windows.
//
//   quillo-bridge               JSON lines on stdin/stdout:
//                               {"id","cmd","args"} → {"id","ok"} or {"id","error"}
//   quillo-bridge --http [PORT] loopback HTTP with a random token, serving the built UI too;
//                               the first stdout line is the full URL with the token.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "bridge/http_server.h"
#include "bridge/stdio_loop.h"
#include "core/util/huge_page_heap.h"

int main(int argc, char** argv) {
  quillo::useHugePageHeap(argv);
  std::ios::sync_with_stdio(false);
  // Reading a request must not flush stdout behind the output lock's back: worker answers are
  // written from other threads.
  std::cin.tie(nullptr);
  if (argc == 1) return quillo::bridge::runStdioLoop(std::cin, std::cout);
  if (std::strcmp(argv[1], "--http") == 0 && argc <= 3) {
    int port = 0;
    if (argc == 3) {
      try {
        port = std::stoi(argv[2]);
      } catch (...) {
        port = -1;
      }
      if (port < 0 || port > 65535) {
        std::fprintf(stderr, "quillo-bridge: invalid port %s\n", argv[2]);
        return 2;
      }
    }
    return quillo::bridge::runHttpServer(static_cast<unsigned short>(port));
  }
  std::fprintf(stderr, "usage: quillo-bridge [--http [PORT]]\n");
  return 2;
}
