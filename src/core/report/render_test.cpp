/*
 * Pins the three renderings of a compiled report against golden text, and checks escaping and the
 * order of the summary. sampleReport has three items. The first puts Markdown specials and a fence
 * in its location and before text. The second is a structural move. The third is doubtful and has
 * HTML specials plus a cached note. One report therefore exercises heading escaping, fence length,
 * the structural mark line and the note section in every form.
 */
#include "core/report/render.h"

#include <gtest/gtest.h>

namespace quillo::report {
namespace {

// The fields follow ReportItem's declaration order: key, location, before, after, mark,
// structural, and then a note left empty.
ReportItem item(std::string key, std::string location, std::string before, std::string after,
                std::optional<Mark> mark, bool structural = false) {
  return {std::move(key), std::move(location), std::move(before), std::move(after),
          mark,           structural,          std::nullopt};
}

Report sampleReport() {
  Report r;
  r.title = "审阅报告 · a.md ⇄ b.md";
  r.date = "2025-03-01T08:30:00.000Z";
  r.view = "并排";
  r.files = {"a.md · Markdown · 1.5 KB · /docs/a_1.md", "b.md · Markdown · 20 B · 来自剪贴板"};
  r.items = {
      item("k1", "第 3 行 *注* #1 it's", "```js\nx\n```", "", Mark::Ok),
      item("move", "Sheet1 · 行调序", "原第 2 行", "新第 5 行", std::nullopt, true),
      item("k3", "第 9 行", "<b>&", "y", Mark::Doubt),
  };
  r.items[2].note = "措辞调整";
  return r;
}

// The progress line reads 2 / 2 because the structural move never counts. The first before text
// holds a three-backtick fence, so it is wrapped in four backticks, and the empty after text still
// gets an empty fenced block. In the heading, the asterisks and hash are backslash-escaped and the
// apostrophe becomes &#39;. The path's underscore is escaped in the file list.
TEST(RenderMarkdown, GoldenDocument) {
  const std::string expected =
      "# 审阅报告 · a.md ⇄ b.md\n"
      "\n"
      "2025-03-01T08:30:00.000Z · 并排\n"
      "\n"
      "- a.md · Markdown · 1.5 KB · /docs/a\\_1.md\n"
      "- b.md · Markdown · 20 B · 来自剪贴板\n"
      "\n"
      "已判断 2 / 2 · 认可 1 · 存疑 1 · 未判断 0\n"
      "\n"
      "## 第 3 行 \\*注\\* \\#1 it&#39;s\n"
      "\n"
      "人工结论 · 认可\n"
      "\n"
      "原文\n"
      "\n"
      "````\n```js\nx\n```\n````\n"
      "\n"
      "修订\n"
      "\n"
      "```\n\n```\n"
      "\n"
      "## Sheet1 · 行调序\n"
      "\n"
      "结构变更\n"
      "\n"
      "原文\n"
      "\n"
      "```\n原第 2 行\n```\n"
      "\n"
      "修订\n"
      "\n"
      "```\n新第 5 行\n```\n"
      "\n"
      "## 第 9 行\n"
      "\n"
      "人工结论 · 存疑\n"
      "\n"
      "原文\n"
      "\n"
      "```\n<b>&\n```\n"
      "\n"
      "修订\n"
      "\n"
      "```\ny\n```\n"
      "\n"
      "AI 解读（已缓存 · 仅供参考）\n"
      "\n"
      "```\n措辞调整\n```\n";
  EXPECT_EQ(renderMarkdown(sampleReport()), expected);
}

// With the items cleared, all counts are zero and the disagreement section follows the progress
// line directly.
TEST(RenderMarkdown, DisagreementComesBeforeTheItems) {
  Report r = sampleReport();
  r.items.clear();
  r.disagreement = "B 与 C 分歧";
  EXPECT_EQ(renderMarkdown(r),
            "# 审阅报告 · a.md ⇄ b.md\n\n2025-03-01T08:30:00.000Z · 并排\n\n"
            "- a.md · Markdown · 1.5 KB · /docs/a\\_1.md\n- b.md · Markdown · 20 B · 来自剪贴板\n\n"
            "已判断 0 / 0 · 认可 0 · 存疑 0 · 未判断 0\n\n"
            "## 版本分歧汇总（已缓存 · 仅供参考）\n\n```\nB 与 C 分歧\n```\n");
}

// This is the expected stylesheet after the root rule. Where a theme variable is absent, the var()
// fallbacks use the system colours Canvas and CanvasText.
constexpr const char* kStyle =
    "body{background:var(--surface,Canvas);color:var(--text,CanvasText);max-width:760px;"
    "margin:2rem auto;padding:0 1rem;font:1rem/1.6 system-ui;overflow-wrap:anywhere}"
    "section{border-top:1px solid var(--border,CanvasText);margin-top:2rem}"
    "h2{font-size:1.2rem}h3{font-size:1rem}pre{font:inherit;white-space:pre-wrap;padding:.6em}"
    ".before{background:var(--del-bg);color:var(--del-ink)}"
    ".after{background:var(--add-bg);color:var(--add-ink)}";

// The disagreement section comes before the items, with its "<" escaped. In HTML the path's
// underscore stays as it is, unlike in Markdown.
TEST(RenderHtml, GoldenDocument) {
  Report r = sampleReport();
  r.disagreement = "B<C";
  const std::string expected =
      std::string(
          "<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
          "<title>审阅报告 · a.md ⇄ b.md</title>"
          "<style>:root{--surface:#fafafa;--del-ink:rgb(179, 38, 30)}") +
      kStyle +
      "</style></head><body><h1>审阅报告 · a.md ⇄ b.md</h1>"
      "<p>2025-03-01T08:30:00.000Z · 并排</p>"
      "<ul><li>a.md · Markdown · 1.5 KB · /docs/a_1.md</li><li>b.md · Markdown · 20 B · "
      "来自剪贴板</li></ul>"
      "<p>已判断 2 / 2 · 认可 1 · 存疑 1 · 未判断 0</p>"
      "<section><h2>版本分歧汇总（已缓存 · 仅供参考）</h2><pre>B&lt;C</pre></section>"
      "<section><h2>第 3 行 *注* #1 it&#39;s</h2><p>人工结论 · 认可</p><h3>原文</h3>"
      "<pre class=\"before\"><span>```js\nx\n```</span></pre><h3>修订</h3>"
      "<pre class=\"after\"><span></span></pre></section>\n"
      "<section><h2>Sheet1 · 行调序</h2><p>结构变更</p><h3>原文</h3>"
      "<pre class=\"before\"><span>原第 2 行</span></pre><h3>修订</h3>"
      "<pre class=\"after\"><span>新第 5 行</span></pre></section>\n"
      "<section><h2>第 9 行</h2><p>人工结论 · 存疑</p><h3>原文</h3>"
      "<pre class=\"before\"><span>&lt;b&gt;&amp;</span></pre><h3>修订</h3>"
      "<pre class=\"after\"><span>y</span></pre>"
      "<h3>AI 解读（已缓存 · 仅供参考）</h3><pre>措辞调整</pre></section>"
      "</body></html>";
  // Of the four declarations, the expected root rule keeps only --surface and --del-ink. The oklch
  // colour and the url() value are left out.
  EXPECT_EQ(renderHtml(r,
                       "--surface:#fafafa;--text:oklch(0.2 0 0);--del-ink:rgb(179, 38, 30);"
                       "--border:url(x)"),
            expected);
}

// Markup goes into every text field of the report and its item. None of it may appear raw, and the
// title must come out entity-escaped.
TEST(RenderHtml, EveryReportTextIsEscaped) {
  Report r;
  r.title = "<t>";
  r.date = "<d>";
  r.view = "\"v\"";
  r.files = {"<f>"};
  r.items = {item("'k'", "<script>", "</pre>", "</span>", std::nullopt)};
  r.items[0].note = "<n>";
  const std::string html = renderHtml(r);
  for (const char* raw : {"<t>", "<d>", "\"v\"", "<f>", "<script>", "</pre></pre>", "<n>"}) {
    EXPECT_EQ(html.find(raw), std::string::npos) << raw;
  }
  EXPECT_NE(html.find("<title>&lt;t&gt;</title>"), std::string::npos);
  EXPECT_NE(html.find("<style>:root{}body{"), std::string::npos)
      << "without theme variables the root rule is empty";
}

// The summary lists only marked, non-structural items, approved first. Each heading counts
// distinct keys while every item gets its own line, an empty section reads （无）, and the text has
// no final line feed.
TEST(RenderSummary, ApprovedThenDoubtfulItems) {
  const struct {
    const char* reason;
    Report report;
    std::string expected;
  } cases[] = {
      {"one of each; structural items never listed", sampleReport(),
       "审阅报告 · a.md ⇄ b.md\n认可（1）\n· 第 3 行 *注* #1 it's · ```js\nx\n``` → \n"
       "存疑（1）\n· 第 9 行 · <b>& → y"},
      {"nothing judged: both sections say none",
       [] {
         Report r = sampleReport();
         for (auto& i : r.items) i.mark.reset();
         return r;
       }(),
       "审阅报告 · a.md ⇄ b.md\n认可（0）\n（无）\n存疑（0）\n（无）"},
      {"a key with three items: count 1, three lines",
       [] {
         Report r;
         r.title = "T";
         // Three items share key p: the heading says 1, and all three are listed.
         r.items = {item("p", "第 1 页 · 第 1 行", "a", "b", Mark::Ok),
                    item("p", "第 1 页 · 第 2 行", "c", "d", Mark::Ok),
                    item("p", "第 1 页 · 第 3 行", "e", "f", Mark::Ok)};
         return r;
       }(),
       "T\n认可（1）\n· 第 1 页 · 第 1 行 · a → b\n· 第 1 页 · 第 2 行 · c → d\n"
       "· 第 1 页 · 第 3 行 · e → f\n存疑（0）\n（无）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(renderSummary(c.report), c.expected);
  }
}

}  // namespace
}  // namespace quillo::report
