// The app's timing log: with QUILLO_TRACE_INVOKES set, the window notes drops and the scheme
// handler notes each command the page invokes (names and sizes only, never arguments or
// answers) on stderr, in milliseconds of the monotonic clock, so a drop's way to the picture can
// be followed in the app.
#pragma once

#include <chrono>
#include <cstdlib>

namespace quillo::host {

inline bool tracingInvokes() {
  static const bool enabled = std::getenv("QUILLO_TRACE_INVOKES") != nullptr;
  return enabled;
}

inline double traceClockMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace quillo::host
