/*
 * Tests report compilation: the header built from the versions, the UTC timestamp's shape, and the
 * pair and overview item sources. Each test builds a ReportInput or a source by hand and checks
 * the exact strings the report holds. sampleOverview supplies a four-version overview shared by
 * the overview item test and the full compile test, so its rows fix both the expected item list
 * and the item count.
 */
#include "core/report/compile.h"

#include <gtest/gtest.h>

namespace quillo::report {
namespace {

// Every version made here is a 100-byte Markdown file from the same source with no path; tests
// override fields as they need.
VersionInfo version(std::string id, std::string name) {
  return {std::move(id), std::move(name), "Markdown", 100, std::nullopt, "本地文件"};
}

TEST(CompileReport, HeaderFromTheReportVersions) {
  ReportInput input;
  input.versions = {version("L", "a.md"), version("R", "b.md")};
  // 1536 bytes is expected to show as "1.5 KB", while the default 100 shows as "100 B".
  input.versions[0].sizeBytes = 1536;
  input.versions[0].path = "/docs/a.md";
  input.versions[1].path = "";  // an empty path falls back to the source
  input.versions[1].source = "来自剪贴板";
  input.viewLabel = "并排";
  input.date = "2025-03-01T08:30:00.000Z";
  // The source is left default, which holds an empty PairChanges, so no items are expected.
  const Report report = compileReport(input);
  EXPECT_EQ(report.title, "审阅报告 · a.md ⇄ b.md");
  EXPECT_EQ(report.view, "并排");
  EXPECT_EQ(report.date, "2025-03-01T08:30:00.000Z");
  EXPECT_EQ(report.files, (std::vector<std::string>{"a.md · Markdown · 1.5 KB · /docs/a.md",
                                                    "b.md · Markdown · 100 B · 来自剪贴板"}));
  EXPECT_TRUE(report.items.empty()) << "no pair diff (pictures) gives no items";
  EXPECT_FALSE(report.disagreement.has_value());
}

TEST(CompileReport, TimestampIsIsoUtcWithMilliseconds) {
  // "9" stands for any digit; every other character must match exactly.
  const std::string shape = "9999-99-99T99:99:99.999Z";
  const std::string stamp = isoTimestampNow();
  ASSERT_EQ(stamp.size(), shape.size()) << stamp;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '9') {
      EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp;
    } else {
      EXPECT_EQ(stamp[i], shape[i]) << stamp;
    }
  }
  // The year compares as text, which orders correctly because it always has four digits.
  EXPECT_GE(stamp.substr(0, 4), "2024") << "the clock is read, not a fixed text";
}

TEST(PairItems, OneItemPerBlockWithItsMark) {
  PairChanges pair;
  pair.changes = {{R"(["L","R",0,0])", "第 1 行", "甲方应在十日内付款", "乙方应于十日内付款"},
                  {R"(["L","R",3,null])", "原第 4–5 行", "x\ny", ""},
                  {R"(["L","R",null,7])", "第 8 行", "", "new"}};
  // Marks attach by exact key string: the first and third blocks get marks, and the middle block's
  // key matches none of these.
  const Marks marks = {{R"(["L","R",0,0])", Mark::Ok},
                       {R"(["L","R",null,7])", Mark::Doubt},
                       {R"(["X","Y",3,null])", Mark::Ok}};  // another comparison's mark
  const auto items = pairItems(pair, marks);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].location, "第 1 行");
  EXPECT_EQ(items[0].before, "甲方应在十日内付款");
  EXPECT_EQ(items[0].after, "乙方应于十日内付款");
  EXPECT_EQ(items[0].mark, Mark::Ok);
  EXPECT_EQ(items[1].key, R"(["L","R",3,null])");
  EXPECT_EQ(items[1].before, "x\ny");
  EXPECT_FALSE(items[1].mark.has_value()) << "marks of other comparisons never attach";
  EXPECT_EQ(items[2].mark, Mark::Doubt);
  for (const auto& item : items) EXPECT_FALSE(item.structural);
}

// Base A: «# 标题», 第一段, (blank), 第二段, 结尾. B and C change 第一段 to 第一段改, C also
// inserts lines after 第二段; D inserts 前言 at the top, deletes 第一段 and inserts 新增行.
OverviewSource sampleOverview() {
  // Row keys join this version-list prefix with ":ins:" or ":line:" and the base line index.
  const std::string prefix = R"(["A","B","C","D"])";
  OverviewSource ov;
  ov.baseId = "A";
  OverviewRow top{prefix + ":ins:-1",
                  RowType::Insert,
                  -1,
                  "文首之前，其他版本在此新增",
                  true,
                  {{GroupKind::Added, {"D"}, "前言"}},
                  {{"D", {0, 1}}}};
  OverviewRow heading{prefix + ":line:0", RowType::Line, 0, "# 标题", false, {}, {}};
  // Index 1 is expected to read as "第 2 行", the one-based line number, in the items of both
  // groups.
  OverviewRow first{
      prefix + ":line:1",
      RowType::Line,
      1,
      "第一段",
      true,
      {{GroupKind::Modified, {"B", "C"}, "第一段改"}, {GroupKind::Deleted, {"D"}, "删除了这一行"}},
      {}};
  OverviewRow after{prefix + ":ins:3",
                    RowType::Insert,
                    3,
                    "基准第 4 行之后，其他版本在此新增",
                    true,
                    {{GroupKind::Added, {"C"}, "一\n二\n三"}, {GroupKind::Added, {"D"}, "新增行"}},
                    {{"C", {4, 7}}, {"D", {4, 5}}}};
  ov.rows = {top, heading, first, after};
  return ov;
}

TEST(OverviewItems, OneItemPerGroupOfEveryChangedRow) {
  const std::vector<VersionInfo> versions = {version("A", "base.md"), version("B", "b.md"),
                                             version("C", "c.md"), version("D", "d.md")};
  const OverviewSource ov = sampleOverview();
  // One mark on the row key reaches every group of that row, as the second and third expected
  // items show.
  const Marks marks = {{ov.rows[2].key, Mark::Ok}};
  const auto items = overviewItems(ov, versions, marks);

  const struct {
    const char* reason;
    std::string location, before, after;
    std::optional<Mark> mark;
  } expected[] = {
      {"top insertion: range of one line", "文首插入 · base.md → d.md（第 1 行）", "", "前言",
       std::nullopt},
      {"modified group names both versions; before is the base line",
       "第 2 行 · base.md → b.md / c.md", "第一段", "第一段改", Mark::Ok},
      {"deletion group: after is empty", "第 2 行 · base.md → d.md", "第一段", "", Mark::Ok},
      {"insert after line 4 with a range of three lines",
       "第 4 行后插入 · base.md → c.md（第 5–7 行）", "", "一\n二\n三", std::nullopt},
      {"second insertion group of the same row", "第 4 行后插入 · base.md → d.md（第 5 行）", "",
       "新增行", std::nullopt},
  };
  ASSERT_EQ(items.size(), std::size(expected)) << "the unchanged heading row gives no item";
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(expected[i].reason);
    EXPECT_EQ(items[i].location, expected[i].location);
    EXPECT_EQ(items[i].before, expected[i].before);
    EXPECT_EQ(items[i].after, expected[i].after);
    EXPECT_EQ(items[i].mark, expected[i].mark);
  }
  EXPECT_EQ(items[1].key, items[2].key) << "all groups of a row share the row key";
}

// Marks and date stay empty here; the test checks only that the title and file list cover all four
// versions and that all five items come through.
TEST(CompileReport, OverviewSourceListsEveryVersion) {
  ReportInput input;
  input.versions = {version("A", "base.md"), version("B", "b.md"), version("C", "c.md"),
                    version("D", "d.md")};
  input.source = sampleOverview();
  const Report report = compileReport(input);
  EXPECT_EQ(report.title, "审阅报告 · base.md ⇄ b.md ⇄ c.md ⇄ d.md");
  EXPECT_EQ(report.files.size(), 4u);
  EXPECT_EQ(report.items.size(), 5u);
}

}  // namespace
}  // namespace quillo::report
