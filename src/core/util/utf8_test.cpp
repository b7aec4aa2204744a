/*
 * Tests the UTF-8 helpers against tables of bytes: decoding of well-formed and malformed input,
 * encoding round trips at each length boundary, the whitespace set and its neighbours, and
 * trimming, blank tests, counting and cutting at code-point boundaries.
 */
#include "core/util/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillo {
namespace {

// Decodes the whole text and checks that every step moves forward, which is what keeps each walk
// over invalid input finite.
std::vector<char32_t> decodeAll(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    const std::size_t next = nextCodePoint(text, pos, c);
    EXPECT_GT(next, pos);
    pos = next;
    out.push_back(c);
  }
  return out;
}

// Each malformed byte becomes exactly one U+FFFD, so a bad three-byte sequence yields three
// replacements, and decoding resumes at the byte after the bad lead rather than skipping the whole
// sequence.
TEST(Utf8, DecodesWellFormedAndReplacesEveryBadByteOnce) {
  constexpr char32_t R = kReplacementCharacter;
  const struct {
    const char* reason;
    std::string bytes;
    std::vector<char32_t> expected;
  } cases[] = {
      {"ASCII", "a~", {U'a', U'~'}},
      {"two, three and four bytes",
       "\xC2\xA0\xE4\xB8\xAD\xF0\x9F\x98\x80",
       {0xA0, 0x4E2D, 0x1F600}},
      {"highest scalar value", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"a literal U+FFFD stays itself", "\xEF\xBF\xBD", {0xFFFD}},
      {"overlong two-byte lead C0/C1", "\xC0\xAF\xC1\x81", {R, R, R, R}},
      {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"lead bytes F5 and FF", "\xF5\x80\xFF", {R, R, R}},
      {"stray continuation byte",
       "a\x80"
       "b",
       {U'a', R, U'b'}},
      {"interrupted sequence resumes at the next byte",
       "\xE4\xB8"
       "a",
       {R, R, U'a'}},
      {"truncated at the end", "\xF0\x9F\x98", {R, R, R}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(decodeAll(c.bytes), c.expected);
  }
}

TEST(Utf8, EncodingRoundTripsAtEveryLengthBoundary) {
  for (char32_t c :
       {0x00u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    std::string bytes;
    appendUtf8(bytes, c);
    // The expected lengths follow the encoder's thresholds: 0x7FF takes 2 bytes, 0x800 takes 3 and
    // 0x10000 takes 4.
    const std::size_t expectedLength = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    EXPECT_EQ(bytes.size(), expectedLength);
    EXPECT_EQ(decodeAll(bytes), std::vector<char32_t>{c});
  }
}

TEST(Utf8, WhitespaceSet) {
  for (char32_t c : {0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0x20u, 0xA0u, 0x1680u, 0x2000u, 0x200Au,
                     0x2028u, 0x2029u, 0x202Fu, 0x205Fu, 0x3000u, 0xFEFFu}) {
    EXPECT_TRUE(isWhitespace(c)) << std::hex << static_cast<unsigned>(c);
  }
  // Next-door neighbours of the set, and U+0085 which is deliberately left out.
  for (char32_t c : {0x08u, 0x0Eu, 0x1Fu, 0x21u, 0x85u, 0x9Fu, 0x1FFFu, 0x200Bu, 0x2027u, 0x202Au,
                     0x205Eu, 0x3001u, 0xFFFDu}) {
    EXPECT_FALSE(isWhitespace(c)) << std::hex << static_cast<unsigned>(c);
  }
  // U+3000 is E3 80 80, three bytes of whitespace starting at position 1.
  EXPECT_EQ(whitespaceLength("a\xE3\x80\x80", 1), 3u);
  EXPECT_EQ(whitespaceLength("a\xE3\x80", 1), 0u);  // truncated: not a character
  EXPECT_EQ(whitespaceLength(" ", 1), 0u);          // at the end
}

TEST(Utf8, TrimBlankAndCount) {
  EXPECT_EQ(trimWhitespace("\xE3\x80\x80 a b\t\xC2\xA0"), "a b");
  EXPECT_EQ(trimWhitespace(" \x80 "), "\x80");  // a bad byte is a character, not space
  EXPECT_EQ(trimWhitespace("\r\n"), "");
  EXPECT_TRUE(isBlank(""));
  // EF BB BF is U+FEFF, which is in the whitespace set, so this text is blank.
  EXPECT_TRUE(isBlank("\xEF\xBB\xBF\t"));
  EXPECT_FALSE(isBlank("\xC2\x85"));  // U+0085
  // The count is 4: a, 中 and 😀 are one code point each, and so is the lone FF byte.
  EXPECT_EQ(codePointCount("a\xE4\xB8\xAD\xF0\x9F\x98\x80\xFF"), 4u);
}

TEST(Utf8, CutsOnlyBetweenCodePoints) {
  const std::string text = "ab\xE4\xB8\xAD\xF0\x9F\x98\x80";  // a b 中 😀: 2 + 3 + 4 bytes
  const struct {
    std::size_t maxBytes;
    std::size_t expected;
  } cases[] = {
      {0, 0}, {2, 2}, {3, 2}, {4, 2}, {5, 5}, {8, 5}, {9, 9}, {100, 9},
  };
  // maxBytes 3 and 4 fall inside 中 (bytes 2–4) and back off to 2; 8 falls inside 😀 (bytes 5–8) and
  // backs off to 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxBytes);
    EXPECT_EQ(codePointCut(text, c.maxBytes), c.expected);
  }
  EXPECT_EQ(codePointCut("\x80\x80\x80", 2), 0u);  // nothing but continuation bytes
}

}  // namespace
}  // namespace quillo
