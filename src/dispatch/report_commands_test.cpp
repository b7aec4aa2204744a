/*
 * Drives the report commands through a CommandHarness, calling them by name with JSON arguments.
 * One test compiles a report from a fixed two-version comparison. It then feeds that report's JSON
 * back into the counting, progress, rendering and file-name commands, so each stage reads what
 * compile_report produced. Another test checks the exact error text for bad arguments, and a third
 * checks the time stamped when no date is given.
 */
#include <gtest/gtest.h>

#include "dispatch/commands.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

using Harness = CommandHarness;

Json json(const Reply& reply) { return CommandHarness::json(reply); }

// A uni-mode comparison of two Word versions with two changes. Each change's sig is the key that
// marks refer to, so a mark under ["L","R",0,0] lands on the first item.
Json comparison() {
  return Json::parse(R"({
    "currentMode": "uni",
    "versions": [
      {"id": "L", "name": "合同 v1.docx", "formatLabel": "Word", "sizeBytes": 2048, "path": "/d/v1.docx"},
      {"id": "R", "name": "合同 v2.docx", "formatLabel": "Word", "sizeBytes": 3072, "path": "/d/v2.docx"}],
    "pairDiff": {"rows": [], "changes": [
      {"index": 0, "sig": "[\"L\",\"R\",0,0]", "lineLabel": "第 1 行", "leftText": "甲方", "rightText": "乙方"},
      {"index": 1, "sig": "[\"L\",\"R\",4,null]", "lineLabel": "原第 5 行", "leftText": "删去", "rightText": ""}]}
  })");
}

TEST(ReportCommands, CompileThenCountAndRenderTheSameReport) {
  Harness h;
  const Reply compiled = h.call("compile_report", {{"comparison", comparison()},
                                                   {"marks", {{R"(["L","R",0,0])", "ok"}}},
                                                   {"date", "2025-03-01T08:30:00.000Z"}});
  ASSERT_TRUE(compiled) << compiled.error();
  const Json report = json(compiled);
  EXPECT_EQ(report["title"], "审阅报告 · 合同 v1.docx ⇄ 合同 v2.docx");
  EXPECT_EQ(report["view"], "合并校对");
  // 3072 bytes is shown as 3.0 KB, between the format label and the path.
  EXPECT_EQ(report["files"][1], "合同 v2.docx · Word · 3.0 KB · /d/v2.docx");
  ASSERT_EQ(report["items"].size(), 2u);
  EXPECT_EQ(report["items"][0]["mark"], "ok");
  // The second change has no entry in marks, so its mark is null rather than a default.
  EXPECT_TRUE(report["items"][1]["mark"].is_null());

  const Reply counts = h.call("count_marks", {{"items", report["items"]}});
  ASSERT_TRUE(counts) << counts.error();
  // One ok out of two items: doubt counts zero, and the unmarked item counts only in total.
  EXPECT_EQ(json(counts), Json::parse(R"({"ok":1,"doubt":0,"total":2})"));

  // The sidebar's one-call count says the same as compiling and counting, for other marks too.
  for (const Json& marks :
       {Json{{R"(["L","R",0,0])", "ok"}},
        Json{{R"(["L","R",4,null])", "doubt"}, {R"(["L","R",0,0])", "ok"}}, Json::object()}) {
    // The three mark sets cover a single ok, an ok plus a doubt, and no marks at all.
    const Reply whole = h.call("compile_report", {{"comparison", comparison()}, {"marks", marks}});
    ASSERT_TRUE(whole) << whole.error();
    const Reply expected = h.call("count_marks", {{"items", json(whole)["items"]}});
    const Reply direct =
        h.call("count_report_marks", {{"comparison", comparison()}, {"marks", marks}});
    ASSERT_TRUE(direct) << direct.error();
    EXPECT_EQ(json(direct), json(expected)) << marks;
  }

  const Reply progress = h.call("report_progress", {{"items", report["items"]}});
  ASSERT_TRUE(progress) << progress.error();
  // 1 / 2 counts judged items against all items; the remaining 1 is reported as not judged.
  EXPECT_EQ(json(progress), "已判断 1 / 2 · 认可 1 · 存疑 0 · 未判断 1");

  const Reply summary = h.call("render_summary", {{"report", report}});
  ASSERT_TRUE(summary) << summary.error();
  // The summary lists the ok and doubt groups, and an empty group prints （无）.
  EXPECT_EQ(json(summary),
            "审阅报告 · 合同 v1.docx ⇄ 合同 v2.docx\n认可（1）\n· 第 1 行 · 甲方 → 乙方\n"
            "存疑（0）\n（无）");

  const Reply markdown = h.call("render_markdown", {{"report", report}});
  ASSERT_TRUE(markdown) << markdown.error();
  EXPECT_EQ(
      json(markdown).get<std::string>().rfind("# 审阅报告 · 合同 v1.docx ⇄ 合同 v2.docx\n", 0), 0u);

  const Reply html =
      h.call("render_html", {{"report", report}, {"themeVars", "--text:#111;--x:y"}});
  ASSERT_TRUE(html) << html.error();
  // The expected text keeps --text and has no --x:y inside :root.
  EXPECT_NE(json(html).get<std::string>().find("<style>:root{--text:#111}body{"),
            std::string::npos);
  const Reply plain = h.call("render_html", {{"report", report}});
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_NE(json(plain).get<std::string>().find("<style>:root{}body{"), std::string::npos);

  const Reply name = h.call("report_file_name", {{"title", report["title"]}, {"format", "html"}});
  ASSERT_TRUE(name) << name.error();
  EXPECT_EQ(json(name), "审阅报告 · 合同 v1.docx ⇄ 合同 v2.docx.html");
}

TEST(ReportCommands, BadArgumentsGetTheDispatcherWording) {
  Harness h;
  // Each case gives the reason, the command, its arguments and the whole expected error text,
  // which is compared exactly.
  const struct {
    const char* reason;
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"missing report", "render_markdown", Json::object(),
       "command render_markdown missing required key report"},
      {"nested field refused with its place",
       "render_html",
       {{"report",
         {{"title", "t"}, {"date", "d"}, {"view", "v"}, {"files", {1}}, {"items", Json::array()}}}},
       "invalid args `report` for command `render_html`: report.files[0]: invalid type: integer "
       "`1`, expected a string"},
      {"item without key",
       "count_marks",
       {{"items", {{{"mark", "ok"}}}}},
       "invalid args `items` for command `count_marks`: items[0]: missing field `key`"},
      {"bad mark value",
       "compile_report",
       {{"comparison", comparison()}, {"marks", {{"k", 1}}}},
       "invalid args `marks` for command `compile_report`: marks.k: invalid type: integer `1`, "
       "expected a string"},
      {"a bad mark in the one-call count",
       "count_report_marks",
       {{"comparison", comparison()}, {"marks", {{"k", 1}}}},
       "invalid args `marks` for command `count_report_marks`: marks.k: invalid type: integer "
       "`1`, expected a string"},
      {"a comparison field refused with its place",
       "compile_report",
       {{"comparison",
         [] {
           // A fractional sizeBytes is refused with the path down to the field and the expected
           // type u64.
           Json c = comparison();
           c["versions"][1]["sizeBytes"] = 1.5;
           return c;
         }()}},
       "invalid args `comparison` for command `compile_report`: comparison.versions[1].sizeBytes: "
       "invalid type: floating point `1.5`, expected u64"},
      {"a page family known only from the first version reads the page comparison",
       "compile_report",
       {{"comparison",
         [] {
           // Marking only the first version as pdf makes the compile read pageComparison, whose
           // change has no location.
           Json c = comparison();
           c["versions"][0]["family"] = "pdf";
           c["pageComparison"] = {{"changes", {{{"key", "k"}}}}};
           return c;
         }()}},
       "invalid args `comparison` for command `compile_report`: "
       "comparison.pageComparison.changes[0]: missing field `location`"},
      {"unknown format",
       "report_file_name",
       {{"title", "t"}, {"format", "pdf"}},
       "invalid args `format` for command `report_file_name`: unknown format \"pdf\", expected "
       "\"md\" or \"html\""},
  };
  // SCOPED_TRACE prints the reason with any failure, since all cases share one loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const Reply reply = h.call(c.command, c.args);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), c.error);
  }
}

TEST(ReportCommands, CompilingWithoutADateStampsTheCurrentTime) {
  Harness h;
  const Reply compiled = h.call("compile_report", {{"comparison", comparison()}});
  ASSERT_TRUE(compiled) << compiled.error();
  const std::string date = json(compiled)["date"];
  // 24 characters fits a stamp such as 2025-03-01T08:30:00.000Z, the shape the first test passes
  // explicitly.
  EXPECT_EQ(date.size(), 24u);
  EXPECT_EQ(date.back(), 'Z');
}

}  // namespace
}  // namespace quillo::dispatch
