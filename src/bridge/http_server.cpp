#include "bridge/http_server.h"

#include <cstdio>

namespace quillo::bridge {

int runHttpServer(unsigned short /*port*/) {
  std::fprintf(stderr, "quillo-bridge: HTTP mode is being built\n");
  return 1;
}

}  // namespace quillo::bridge
