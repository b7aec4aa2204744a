/*
 * Table-driven test of reportFileName covering forbidden characters, C0 controls, the 90-unit cut
 * around surrogate pairs, replacement before cutting, and an empty title.
 */
#include "core/report/file_name.h"

#include <gtest/gtest.h>

namespace quillo::report {
namespace {

struct Case {
  const char* reason;
  std::string title;
  std::string format;
  std::string expected;
};

// Concatenates `unit` `times` times; zero or a negative count gives an empty string.
std::string repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(ReportFileName, ReplacesForbiddenCharactersAndCutsAt90Units) {
  const std::string grin = "\U0001F600";  // two UTF-16 units
  // Boundary cases: 88 a's plus the emoji make exactly 90 units and stop before "tail", while 89
  // plus it would be 91, so the emoji is dropped; each '/' becomes one '_' counting one unit, so
  // 95 slashes yield 90 underscores.
  const Case cases[] = {
      {"an ordinary title keeps its dots and arrows", "审阅报告 · a.md ⇄ b.md", "html",
       "审阅报告 · a.md ⇄ b.md.html"},
      {"every forbidden character", "a\\b/c:d*e?f\"g<h>i|j", "md", "a_b_c_d_e_f_g_h_i_j.md"},
      {"C0 controls, tab and line feed included; DEL is not C0", "a\tb\nc\x01\x1f\x7f", "md",
       "a_b_c__\x7f.md"},
      {"90 BMP characters fit exactly", repeat("字", 90), "md", repeat("字", 90) + ".md"},
      {"the 91st is cut", repeat("字", 91), "md", repeat("字", 90) + ".md"},
      {"a pair ending at unit 90 is kept", repeat("a", 88) + grin + "tail", "md",
       repeat("a", 88) + grin + ".md"},
      {"a pair straddling unit 90 is left out whole", repeat("a", 89) + grin, "md",
       repeat("a", 89) + ".md"},
      {"replacement happens before cutting and counts one unit", repeat("/", 95), "html",
       repeat("_", 90) + ".html"},
      {"empty title", "", "md", ".md"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(reportFileName(c.title, c.format), c.expected);
  }
}

}  // namespace
}  // namespace quillo::report
