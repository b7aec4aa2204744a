/*
 * Table-driven checks of the strict text reader. Every case is run through both decodeTextFile and
 * decodeTextLines, and they must agree: the same file-named refusal, or lines equal to splitLines
 * of the expected text. The cases cover byte-order marks, UTF-16, the strict UTF-8 ranges,
 * forbidden controls, and the eight-byte ASCII fast path. A second test pins which characters
 * splitLines treats as line breaks.
 */
#include "core/intake/text_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillo::intake {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// These must match the messages built in text_decode.cpp exactly for the name "f.txt".
const std::string kUndecodable =
    "「f.txt」无法解码为正文。请选择受支持的文档，或将文本另存为 UTF-8。";
const std::string kControl = "「f.txt」含有二进制控制字符，无法可靠地作为正文比较。";

TEST(TextDecode, DecodesOrRefusesWithTheFileNamedMessage) {
  // Byte strings holding NUL are built with an explicit length, so the embedded zeros are kept.
  const struct {
    const char* reason;
    std::string bytes;
    std::string text;   // expected text when decoding succeeds
    std::string error;  // expected message otherwise
  } cases[] = {
      {"plain utf-8", "héllo\n", "héllo\n", ""},
      {"utf-8 bom removed", "\xEF\xBB\xBFhi", "hi", ""},
      {"only the leading bom", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx", ""},
      {"empty file", "", "", ""},
      {"utf-16le with bom", std::string("\xFF\xFEh\0i\0\x2d\x4e", 8), "hi中", ""},
      {"utf-16be with bom", std::string("\xFE\xFF\0h\0i", 6), "hi", ""},
      {"utf-16 surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80", ""},
      {"tab vt ff cr allowed", "a\tb\x0B\x0C\r\n", "a\tb\x0B\x0C\r\n", ""},
      {"gbk chinese", "\xD6\xD0\xCE\xC4", "", kUndecodable},
      {"truncated sequence at end", "ab\xE4\xB8", "", kUndecodable},
      {"overlong slash", "\xC0\xAF", "", kUndecodable},
      {"encoded surrogate", "\xED\xA0\x80", "", kUndecodable},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "", kUndecodable},
      {"utf-16 odd trailing byte", std::string("\xFF\xFEh\0i", 5), "", kUndecodable},
      {"utf-16 unpaired high surrogate", std::string("\xFF\xFE\x3D\xD8h\0", 6), "", kUndecodable},
      {"utf-16 lone low surrogate", std::string("\xFF\xFE\x00\xDE", 4), "", kUndecodable},
      {"latin utf-16 without bom reads as utf-8 NULs", std::string("h\0i\0", 4), "", kControl},
      {"ansi colour escape", "\x1B[31mred\x1B[0m", "", kControl},
      {"delete", "a\x7F", "", kControl},
      {"c1 control as utf-8", "a\xC2\x85", "", kControl},
      {"control in utf-16", std::string("\xFF\xFE\x07\0", 4), "", kControl},
      {"control found after a long ascii run", std::string(40, 'x') + "\x01", "", kControl},
      {"delete inside an eight-byte ascii block", "abcdefg\x7Fhijklmnop", "", kControl},
      {"last c1 control", "abcdefgh\xC2\x9F", "", kControl},
      {"no-break space is text", "abcdefgh\xC2\xA0", "abcdefgh\xC2\xA0", ""},
      {"line breaks in long ascii blocks are text", "0123456\n0123456\r\n\t",
       "0123456\n0123456\r\n\t", ""},
      {"malformed wins over an earlier control", "\x01\xFF", "", kUndecodable},
  };
  // The last cases reach the word-at-a-time scan: a control byte after several full ASCII blocks,
  // DEL inside a block, a C1 control just after a block, and a malformed byte that must win over
  // an earlier control.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const auto bytes = bytesOf(c.bytes);
    auto decoded = decodeTextFile(bytes, "f.txt");
    // The one-step reader gives the lines of the decoded text, or the same refusal.
    auto lines = decodeTextLines(bytes, "f.txt");
    if (c.error.empty()) {
      ASSERT_TRUE(decoded.ok()) << decoded.error();
      EXPECT_EQ(*decoded, c.text);
      ASSERT_TRUE(lines.ok()) << lines.error();
      // Comparing against splitLines of the expected text checks that the no-copy UTF-8 path gives
      // the same lines as decoding and then splitting.
      EXPECT_EQ(*lines, splitLines(c.text));
    } else {
      ASSERT_FALSE(decoded.ok());
      EXPECT_EQ(decoded.error(), c.error);
      ASSERT_FALSE(lines.ok());
      EXPECT_EQ(lines.error(), c.error);
    }
  }
}

// Only CRLF, lone CR and lone LF break lines. Empty text is one empty line, a trailing break
// leaves an empty last line, and VT, FF and U+2028 stay inside a line.
TEST(TextDecode, SplitsAtCrLfCrAndLfOnly) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* reason;
    std::string text;
    Lines lines;
  } cases[] = {
      {"mixed breaks", "a\r\nb\rc\n", {"a", "b", "c", ""}},
      {"empty text is one empty line", "", {""}},
      {"cr cr lf is two breaks", "a\r\r\nb", {"a", "", "b"}},
      {"lf cr is two breaks", "a\n\rb", {"a", "", "b"}},
      {"vertical tab, form feed and trailing spaces kept", "x \x0B\x0C\ty ", {"x \x0B\x0C\ty "}},
      {"unicode line separator is not a break",
       "a\xE2\x80\xA8"
       "b",
       {"a\xE2\x80\xA8"
        "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(splitLines(c.text), c.lines);
  }
}

}  // namespace
}  // namespace quillo::intake
