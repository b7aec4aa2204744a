/*
 * Checks sameLinkTarget against a table of target pairs, each with a reason and the expected
 * answer.
 */
#include "core/folders/link_target.h"

#include <gtest/gtest.h>

namespace quillo::folders {
namespace {

TEST(LinkTargetTest, ComparesComponentsNotSpelling) {
  struct Case {
    const char* reason;
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"identical", "../common/a.txt", "../common/a.txt", true},
      {"doubled separator", "x//y", "x/y", true},
      {"trailing separator", "x/y/", "x/y", true},
      {"absolute with doubled and trailing separators", "//x///y//", "/x/y", true},
      {"inner dot component", "x/./y", "x/y", true},
      {"different file", "x/y", "x/z", false},
      {"absolute against relative", "/x/y", "x/y", false},
      {"leading dot kept", "./x", "x", false},
      {"parent components are not resolved", "x/../y", "y", false},
      {"component boundaries matter", "xy", "x/y", false},
  };
  for (const auto& c : cases) {
    // The case's reason appears in any failure message, naming the row that failed.
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(sameLinkTarget(c.a, c.b), c.same);
    // Each pair is also checked reversed, so the comparison must answer the same in both orders.
    EXPECT_EQ(sameLinkTarget(c.b, c.a), c.same);
  }
}

}  // namespace
}  // namespace quillo::folders
