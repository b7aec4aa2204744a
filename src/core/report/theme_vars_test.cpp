/*
 * Table-driven test of filterThemeVars. Each case pairs a reason, shown through SCOPED_TRACE, with
 * an input declaration string and the exact expected output. The cases cover what survives (the
 * seven variables in hex or rgb/rgba form, in any case) and what is dropped whole.
 */
#include "core/report/theme_vars.h"

#include <gtest/gtest.h>

namespace quillo::report {
namespace {

// `reason` labels a failure, `input` is the declaration text and `expected` is the exact filtered
// string.
struct Case {
  const char* reason;
  std::string input;
  std::string expected;
};

TEST(FilterThemeVars, KeepsOnlyTheSevenVariablesInHexOrRgb) {
  // Several drop cases hold values that would end the rule or the style element; the whole
  // declaration must vanish, not be trimmed.
  const Case cases[] = {
      {"all seven in hex survive in order",
       "--surface:#fff;--text:#1a1a1a;--border:#ddd;--del-bg:#fde8e8;--add-bg:#e6f4ea;"
       "--add-ink:#1e7a3c;--del-ink:#b3261e",
       "--surface:#fff;--text:#1a1a1a;--border:#ddd;--del-bg:#fde8e8;--add-bg:#e6f4ea;"
       "--add-ink:#1e7a3c;--del-ink:#b3261e"},
      {"rgb and rgba with spaces, percent and slash",
       "--surface:rgb(255, 255, 255);--text:rgba(0 0 0 / 80%)",
       "--surface:rgb(255, 255, 255);--text:rgba(0 0 0 / 80%)"},
      {"case is ignored in name and notation, text kept as given",
       "--SURFACE:RGB(1,2,3);--Text:#ABCDEF", "--SURFACE:RGB(1,2,3);--Text:#ABCDEF"},
      {"hex of 3 to 8 digits only", "--text:#12;--border:#123456789;--surface:#12345678",
       "--surface:#12345678"},
      {"oklch and colour names are dropped",
       "--surface:oklch(0.9 0.01 90);--text:black;--border:#ccc", "--border:#ccc"},
      {"unknown variable dropped", "--blue:#00f;--surface-2:#fff;--surface:#eee", "--surface:#eee"},
      {"another property dropped", "color:#000;background:#fff", ""},
      {"url() dropped", "--surface:url(https://x/y.png);--text:#000", "--text:#000"},
      {"expression dropped", "--surface:expression(alert(1))", ""},
      {"closing the rule is dropped", "--surface:#fff}body{display:none", ""},
      {"a rule break hidden inside rgb parentheses", "--text:rgb(1,2,3)}x{y:z)", ""},
      {"closing the style element", "--text:#000</style><script>alert(1)</script>", ""},
      {"space around the colon is not the declared form", "--surface: #fff", ""},
      {"a trailing semicolon leaves no empty declaration", "--surface:#fff;", "--surface:#fff"},
      {"empty input", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Whole strings are compared, so the order and the joining ';' are checked as well as which
    // declarations are kept.
    EXPECT_EQ(filterThemeVars(c.input), c.expected);
  }
}

}  // namespace
}  // namespace quillo::report
