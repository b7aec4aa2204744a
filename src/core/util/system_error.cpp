#include "core/util/system_error.h"

#include <cstring>

namespace quillo {

std::string systemErrorText(int errnoValue) {
  // strerror_r (GNU form) is thread-safe; worker commands call this concurrently.
  char buffer[256];
  const char* text = strerror_r(errnoValue, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(errnoValue) + ")";
}

}  // namespace quillo
