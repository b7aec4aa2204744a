/*
 * Table-driven checks of fitNameToBytes against exact expected names, each also held to the byte
 * limit.
 */
#include "core/files/name_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace quillo::files {
namespace {

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(NameFit, CutsWholeCodePointsAndKeepsTheExtension) {
  struct Case {
    const char* why;
    std::string name;
    std::size_t maxBytes;
    std::string expected;
  };
  // Worked numbers: 90 three-byte characters plus ".html" make 275 bytes, leaving 250 for the
  // stem, so 83 characters (249 bytes) stay; at limit 12, ".md" leaves 9, which is "a" and two
  // four-byte emoji.
  const Case cases[] = {
      {"fits: unchanged", "审阅报告 · a.md ⇄ b.md.html", 255, "审阅报告 · a.md ⇄ b.md.html"},
      {"90 CJK characters (270 bytes) lose whole characters before .html",
       repeat("审", 90) + ".html", 255, repeat("审", 83) + ".html"},
      {"a four-byte character is never split", "a" + repeat("😀", 4) + ".md", 12, "a😀😀.md"},
      {"no extension: the stem alone is cut", repeat("é", 10), 7, repeat("é", 3)},
      {"a leading dot is not an extension", "." + repeat("x", 10), 5, "." + repeat("x", 4)},
      {"an extension too long for the limit is cut like the rest", "a." + repeat("x", 10), 6,
       "a.xxxx"},
  };
  for (const auto& c : cases) {
    const std::string fitted = fitNameToBytes(c.name, c.maxBytes);
    EXPECT_EQ(fitted, c.expected) << c.why;
    // Checked apart from the expected value, so a wrong expectation cannot hide an over-limit
    // result.
    EXPECT_LE(fitted.size(), c.maxBytes) << c.why;
  }
}

}  // namespace
}  // namespace quillo::files
