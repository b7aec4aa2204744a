/*
 * Table-driven tests of the three report escapers, each case carrying a reason that SCOPED_TRACE
 * prints on failure. They pin which characters are replaced, how whitespace folds and how long the
 * Markdown fence grows.
 */
#include "core/report/escape.h"

#include <gtest/gtest.h>

namespace quillo::report {
namespace {

// One table row: the reason shown on failure, the input and the exact expected output.
struct Case {
  const char* reason;
  std::string input;
  std::string expected;
};

TEST(EscapeHtml, ReplacesTheFiveSpecialCharactersOnly) {
  // These cases check that output is never rescanned: the "&" inside a fresh reference stays,
  // while an input "&amp;" is escaped again.
  const Case cases[] = {
      {"plain text and CJK pass", "审阅 a-b", "审阅 a-b"},
      {"all five, ampersand first so references are not doubled", "&<>\"'",
       "&amp;&lt;&gt;&quot;&#39;"},
      {"an existing reference is escaped again", "&amp;", "&amp;amp;"},
      {"script injection is inert", "<script>alert('x')</script>",
       "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"line breaks are kept", "a\nb", "a\nb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(escapeHtml(c.input), c.expected);
  }
}

TEST(EscapeMarkdownInline, EscapesAndFoldsWhitespace) {
  const Case cases[] = {
      {"location with asterisk, number sign and apostrophe", "第 3 行 *注* #1 it's",
       "第 3 行 \\*注\\* \\#1 it&#39;s"},
      {"every backslash-escaped character", "\\`*_[]~|#", "\\\\\\`\\*\\_\\[\\]\\~\\|\\#"},
      {"HTML specials become references, not backslashes", "<a href=\"x\">&</a>",
       "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
      {"a run of mixed whitespace, line breaks included, becomes one space", "a \t\r\n  b", "a b"},
      {"Unicode whitespace (ideographic space, no-break space) folds too", "a\u3000\u00a0b", "a b"},
      {"edges are not trimmed, only folded", "\n x \n", " x "},
      {"U+0085 is not whitespace", "a\u0085b", "a\u0085b"},
      {"other punctuation stays", "a.b-c+d!(e){f}", "a.b-c+d!(e){f}"},
      {"empty stays empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(escapeMarkdownInline(c.input), c.expected);
  }
}

TEST(MarkdownBlock, FenceOutgrowsTheLongestBacktickRun) {
  // The longest-run case has runs of 1, 2 and 5, so the fence is six backticks.
  const Case cases[] = {
      {"no backticks: three", "text", "```\ntext\n```"},
      {"empty text: two fences around one empty line", "", "```\n\n```"},
      {"a run of three is fenced with four", "```js\nx\n```", "````\n```js\nx\n```\n````"},
      {"the longest run counts, not the first", "` `` `````", "``````\n` `` `````\n``````"},
      {"two backticks still get the minimum of three", "``", "```\n``\n```"},
      {"content is not escaped", "<b>*x*</b>", "```\n<b>*x*</b>\n```"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(markdownBlock(c.input), c.expected);
  }
}

}  // namespace
}  // namespace quillo::report
