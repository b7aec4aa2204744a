/*
 * Tests the text rules for whitespace, punctuation and case, the whitespace labels, token
 * splitting, token similarity, the three segment lists of diffInline with and without options, and
 * blank-line handling in diffLineOps. Segment lists are compared as strings built by render, and
 * each table case names itself through SCOPED_TRACE or a streamed input so a failure points to it.
 */
#include "core/engine/inline_diff.h"

#include <gtest/gtest.h>

#include "core/engine/line_ops.h"

namespace quillo::engine {
namespace {

// "e«the »" style rendering of a segment list.
std::string render(const std::vector<Segment>& segments) {
  // Segments are separated by one space and each text is wrapped in «», so a whitespace-only
  // segment stays visible, as in d« ».
  std::string out;
  for (const auto& s : segments)
    out += std::string(out.empty() ? "" : " ") + s.type + "«" + s.text + "»";
  return out;
}

TEST(TextRules, WhitespacePunctuationAndCase) {
  // The whitespace set includes the ideographic space, no-break space, byte order mark and line
  // separator, but not NEL or the zero width space.
  EXPECT_TRUE(isBlank("\t \u3000\u00A0\uFEFF\u2028"));
  EXPECT_FALSE(isBlank("\u0085")) << "NEL is not whitespace";
  EXPECT_FALSE(isBlank("\u200B")) << "zero width space is not in the set";
  EXPECT_EQ(trimWhitespace("\u3000 a b\t"), "a b");
  // Punctuation follows Unicode category P, so '_' (connector punctuation) counts while '+' and
  // '¥' (symbols) do not.
  EXPECT_TRUE(isPunctuation(U'，'));
  EXPECT_TRUE(isPunctuation(U'「'));
  EXPECT_TRUE(isPunctuation(U'_'));
  EXPECT_FALSE(isPunctuation(U'+')) << "symbols are category S";
  EXPECT_FALSE(isPunctuation(U'¥'));
  // CompareOptions is built as {ignoreSpace, ignoreCase}: the first call removes all whitespace,
  // the second lowercases with full case mapping, and with neither flag the text is unchanged.
  EXPECT_EQ(normalizeForCompare(" A\u3000B ", {true, false}), "AB");
  EXPECT_EQ(normalizeForCompare("ΟΔΟΣ İ", {false, true}), "οδος i̇") << "final sigma, full mapping";
  EXPECT_EQ(normalizeForCompare("A B", {}), "A B");
}

TEST(DescribeWhitespace, Labels) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "空行"},         {"  ", "2 个空格"}, {"\t\t", "2 个制表符"}, {"\n ", "U+000A U+0020"},
      {"\u3000", "U+3000"}, {" a ", " a "},
  };
  // Runs of one kind of space or tab get a counted label, other or mixed whitespace is listed by
  // code point, the empty string has its own label, and non-blank text comes back unchanged.
  for (const auto& [in, out] : cases) EXPECT_EQ(describeWhitespace(in), out) << in;
}

TEST(InlineTokens, SplitsWordsWhitespaceAndSingleCharacters) {
  const auto tokens = splitInlineTokens("第12条 v2_x 3.14");
  EXPECT_EQ(tokens, (std::vector<std::string_view>{"第", "12", "条", " ", "v2_x", " ", "3.14"}));
  EXPECT_EQ(splitInlineTokens("1,000"), (std::vector<std::string_view>{"1", ",", "000"}));
  EXPECT_EQ(splitInlineTokens("a \t\u3000b"),
            (std::vector<std::string_view>{"a", " \t\u3000", "b"}));
  EXPECT_TRUE(splitInlineTokens("").empty());
}

TEST(TokenSimilarity, CountsTokensNotCharacters) {
  struct Case {
    const char* a;
    const char* b;
    double expected;
  };
  // The CJK pair has nine single-character tokens per side with two differing, so E = 7 and the
  // score is 2·7/18.
  const Case cases[] = {
      {"", "", 1.0},
      {"abc", "xyz", 0.0},
      {"甲方应在十日内付款", "乙方应于十日内付款", 14.0 / 18.0},
      {"version 1.2.3", "version 1.2.4", 4.0 / 6.0},
      {"", "a", 0.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(tokenSimilarity(c.a, c.b), c.expected) << c.a;
}

TEST(DiffInline, SegmentsWithIslandAbsorption) {
  struct Case {
    const char* why;
    const char* left;
    const char* right;
    CompareOptions options;
    const char* segsA;
    const char* segsB;
    const char* merged;
  };
  // In "A-B-C" the equal "B" between two changes becomes d«B» a«B», which segsA and segsB fuse
  // with its neighbours; " a " trims to one character. Under ignoreSpace "Wor ld" matches "World"
  // and each list keeps its own spacing; under ignoreCase only the spacing differs.
  const Case cases[] = {
      {"one word changed",
       "the cat sat",
       "the bat sat",
       {},
       "e«the » d«cat» e« sat»",
       "e«the » a«bat» e« sat»",
       "e«the » d«cat» a«bat» e« sat»"},
      {"CJK with digits",
       "交付日期：3月1日",
       "交付日期：3月15日",
       {},
       "e«交付日期：3月» d«1» e«日»",
       "e«交付日期：3月» a«15» e«日»",
       "e«交付日期：3月» d«1» a«15» e«日»"},
      {"one-letter island absorbed",
       "A-B-C",
       "A+B+C",
       {},
       "e«A» d«-B-» e«C»",
       "e«A» a«+B+» e«C»",
       "e«A» d«-» a«+» d«B» a«B» d«-» a«+» e«C»"},
      {"spaced island absorbed",
       "x a y",
       "z a w",
       {},
       "d«x a y»",
       "a«z a w»",
       "d«x» a«z» d« a » a« a » d«y» a«w»"},
      {"ignoreSpace hides spacing",
       "Hello World",
       "Hello  Wor ld",
       {true, false},
       "e«Hello World»",
       "e«Hello  Wor ld»",
       "e«Hello  Wor ld»"},
      {"ignoreCase keeps spacing",
       "Hello World",
       "hello  world",
       {false, true},
       "e«Hello» d« » e«World»",
       "e«hello» a«  » e«world»",
       "e«hello» d« » a«  » e«world»"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto d = diffInline(c.left, c.right, c.options);
    EXPECT_EQ(render(d.segsA), c.segsA);
    EXPECT_EQ(render(d.segsB), c.segsB);
    EXPECT_EQ(render(d.merged), c.merged);
  }
}

// Under ignoreSpace the trailing whitespace token and whitespace-only texts are not significant:
// they stay in the lists as equal text.
TEST(DiffInline, IgnoreSpaceKeepsTrailingWhitespaceAsEqual) {
  // The trailing "  " falls in a removed run but normalises to empty, so segsA keeps it as e and
  // merged leaves it out.
  const auto d = diffInline("ab  ", "ab", {true, false});
  EXPECT_EQ(render(d.segsA), "e«ab» e«  »");
  EXPECT_EQ(render(d.segsB), "e«ab»");
  EXPECT_EQ(render(d.merged), "e«ab»");
}

TEST(DiffLineOps, BlankLinesTakeNoPartUnderIgnoreSpace) {
  // Blank lines drop out before diffing, yet ops still carry original indices: the left "b" is
  // index 2 and the right "b" index 1.
  const auto ops = diffLineOps({"a", "", "b"}, {"a", "b", "  "}, {true, false});
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].op, 'e');
  EXPECT_EQ(ops[0].li, 0u);
  EXPECT_EQ(ops[0].ri, 0u);
  EXPECT_EQ(ops[1].op, 'e');
  EXPECT_EQ(ops[1].li, 2u);
  EXPECT_EQ(ops[1].ri, 1u);

  // Without options "A" and "a" differ, giving two deletions followed by two additions; a deletion
  // has no right index.
  const auto plain = diffLineOps({"A", "x"}, {"a", "y"}, {});
  ASSERT_EQ(plain.size(), 4u);
  EXPECT_EQ(plain[0].op, 'd');
  EXPECT_FALSE(plain[0].ri.has_value());
  EXPECT_EQ(plain[2].op, 'a');
  EXPECT_EQ(plain[2].ri, 0u);
  const auto caseless = diffLineOps({"A", "x"}, {"a", "y"}, {false, true});
  EXPECT_EQ(caseless[0].op, 'e');
}

}  // namespace
}  // namespace quillo::engine
