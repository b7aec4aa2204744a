/*
 * Tests ComponentLess and isValidUtf8 with tables of cases. ComponentLess rows give a pair that
 * must sort one way and not the other. isValidUtf8 rows give bytes and whether they are accepted.
 */
#include "core/folders/relative_path.h"

#include <gtest/gtest.h>

#include <string>

namespace quillo::folders {
namespace {

TEST(ComponentLessTest, OrdersComponentByComponent) {
  struct Case {
    const char* reason;
    std::string before;
    std::string after;
  } cases[] = {
      {"a directory comes before its contents", "a", "a/b"},
      {"contents of a come before a sibling a-b ('-' sorts below '/' as a plain string)", "a/b",
       "a-b"},
      {"deep contents still precede the sibling", "a/z/z/z", "a-b"},
      {"a shorter component sorts first", "ab/c", "abc"},
      {"components compare as unsigned bytes", "z", "\xc3\xa9"},
      {"upper case before lower case", "B", "a"},
      {"hidden names sort by their dot", ".hidden", "a"},
  };
  // Worked example: "a/b" and "a-b" first differ at byte 1, where '/' ranks 0 and '-' ranks 46, so
  // "a/b" sorts first.
  const ComponentLess less;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_TRUE(less(c.before, c.after));
    // The reverse check makes sure each pair is strictly ordered and not equal. The check after
    // the loop shows that a path is not less than itself.
    EXPECT_FALSE(less(c.after, c.before));
  }
  EXPECT_FALSE(less("a/b", "a/b"));
}

TEST(Utf8Test, AcceptsOnlyWellFormedText) {
  struct Case {
    const char* reason;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"ascii with separators", "dir/file.txt", true},
      {"Chinese names", "文件夹/报告.docx", true},
      {"four-byte code point", "\xf0\x9f\x93\x81", true},
      {"largest code point U+10FFFF", "\xf4\x8f\xbf\xbf", true},
      {"Latin-1 byte", "caf\xe9", false},
      {"lone continuation byte", "\x80", false},
      {"truncated sequence at the end", "a\xe6\x96", false},
      {"overlong slash", "\xc0\xaf", false},
      {"overlong three-byte form", "\xe0\x80\xaf", false},
      {"UTF-16 surrogate", "\xed\xa0\x80", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
      {"bad continuation in the middle", "\xe6\x41\x87", false},
  };
  // "\xc0\xaf" fails at its lead byte, because 0xC0 lies below the two-byte range 0xC2–0xDF.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
  }
}

}  // namespace
}  // namespace quillo::folders
