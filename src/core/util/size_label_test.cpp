/*
 * Tests formatSize at each unit boundary and on exact halves, where the integer rounding must go
 * up.
 */
#include "core/util/size_label.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

// 1048575 bytes give 1023 whole KB and a rest of 1023; 10230/1024 adds 9 tenths and the remainder
// 1014 is past half, so the tenths reach 10240, printed as "1024.0 KB".
TEST(FormatSize, UnitsAndOneDecimalWithHalvesUp) {
  const struct {
    const char* reason;
    std::uint64_t bytes;
    const char* expected;
  } cases[] = {
      {"zero", 0, "0 B"},
      {"last byte count", 1023, "1023 B"},
      {"first kilobyte", 1024, "1.0 KB"},
      {"the documented example", 1536, "1.5 KB"},
      {"an exact half (1.25) rounds up", 1280, "1.3 KB"},
      {"just under a megabyte rounds to 1024.0 KB", 1048575, "1024.0 KB"},
      {"first megabyte", 1048576, "1.0 MB"},
      {"an exact half of megabytes", 1048576 * 5 / 4, "1.3 MB"},
      {"a half that is already one decimal", 5767168, "5.5 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(formatSize(c.bytes), c.expected);
  }
}

}  // namespace
}  // namespace quillo
