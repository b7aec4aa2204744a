#include "core/util/huge_page_heap.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quillo {

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kTunable = "glibc.malloc.hugetlb";
// Worker threads would otherwise get heaps of their own, which the setting does not reach.
constexpr const char* kSettings = "glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1";
// Set for the second start only, so that it never runs a third time.
constexpr const char* kMarker = "QUILLO_HUGE_PAGE_HEAP";

}  // namespace

void useHugePageHeap(char** argv) {
  const char* marker = std::getenv(kMarker);
  if (marker != nullptr) {
    // The second start: the heap is set up; children get the environment the user gave.
    const std::string before = marker;
    if (before.empty()) {
      ::unsetenv(kTunables);
    } else {
      ::setenv(kTunables, before.c_str() + 1, 1);
    }
    ::unsetenv(kMarker);
    return;
  }
  const char* given = std::getenv(kTunables);
  const bool wasSet = given != nullptr;
  const std::string tunables = wasSet ? given : "";
  if (tunables.find(kTunable) != std::string::npos) return;  // the user chose already
  // The marker keeps what GLIBC_TUNABLES was ("" for unset, "=" + value otherwise).
  const std::string kept = wasSet ? "=" + tunables : "";
  ::setenv(kMarker, kept.c_str(), 1);
  ::setenv(kTunables, (tunables.empty() ? "" : tunables + ":").append(kSettings).c_str(), 1);
  ::execv("/proc/self/exe", argv);
  // Not run again (no /proc, say): go on with the ordinary heap.
  if (wasSet) {
    ::setenv(kTunables, tunables.c_str(), 1);
  } else {
    ::unsetenv(kTunables);
  }
  ::unsetenv(kMarker);
}

}  // namespace quillo
