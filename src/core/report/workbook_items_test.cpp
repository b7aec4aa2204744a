// Workbook reports as the window asks for them: the comparison record read from JSON, then
// compiled; cell changes, moved rows and one-sided sheets become items.
#include <gtest/gtest.h>

#include "core/report/compile.h"
#include "core/report/marks.h"
#include "core/report/report_json.h"

namespace quillo::report {
namespace {

// Version records with ids L and R, both in the table family. They match the leftId and rightId
// that compiled() passes, so cell keys begin with "L","R".
Json tableVersions() {
  Json list = Json::array();
  for (const char* id : {"L", "R"}) {
    list.push_back({{"id", id},
                    {"name", std::string(id) + ".xlsx"},
                    {"formatLabel", "Excel 工作簿"},
                    {"sizeBytes", 10},
                    {"family", "table"}});
  }
  return list;
}

Json cell(const char* address, int column, const char* type, const char* value) {
  return {{"address", address}, {"column", column}, {"type", type}, {"value", value}};
}

// Sheet 价格: B2 → B3 changed (the row moved down), D3 added, row 2 moved to 3; sheet 新表
// only on the right with one cell; sheet 旧表 only on the left.
Json workbook() {
  // cells and movedRows feed only the grid views, and textChanges only the plain view. The added
  // sheet's single empty text cell checks the （空文本） label.
  return {{"sheets",
           {{{"name", "价格"},
             {"status", "paired"},
             {"beforeName", "价格"},
             {"afterName", "价格"},
             {"cells",
              {{{"before", cell("B2", 1, "number", "5")}, {"after", cell("B3", 1, "number", "6")}},
               {{"after", cell("D3", 3, "text", "涨价")}}}},
             {"movedRows", {{{"fromRow", 2}, {"toRow", 3}}}},
             {"textChanges",
              {{{"sig", "s1"}, {"lineLabel", "第 2 行"}, {"leftText", "a"}, {"rightText", "b"}}}}},
            {{"name", "新表"},
             {"status", "added"},
             {"afterName", "新表"},
             {"cells", {{{"after", cell("A1", 0, "text", "")}}}}},
            {{"name", "旧表"}, {"status", "removed"}, {"beforeName", "旧表"}}}}};
}

// On a parse failure the EXPECT_TRUE reports the error and an empty Report comes back, so the
// later size assertion fails instead of dereferencing a failed result.
Report compiled(const std::string& mode, const Marks& marks) {
  const Json comparison = {{"versions", tableVersions()},
                           {"currentMode", mode},
                           {"activeFamily", "table"},
                           {"leftId", "L"},
                           {"rightId", "R"},
                           {"workbook", workbook()}};
  auto input = reportInputFromJson(comparison, marks, "now");
  EXPECT_TRUE(input) << input.error();
  return input ? compileReport(*input) : Report{};
}

struct Expected {
  const char* key;
  const char* location;
  const char* before;
  const char* after;
  bool structural;
};

// Items are compared by position, so the expected list also fixes the order: for each sheet, cell
// changes, then moved rows, then the one-sided sheet item.
void expectItems(const Report& report, const std::vector<Expected>& expected) {
  ASSERT_EQ(report.items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& item = report.items[i];
    EXPECT_EQ(item.key, expected[i].key);
    EXPECT_EQ(item.location, expected[i].location);
    EXPECT_EQ(item.before, expected[i].before);
    EXPECT_EQ(item.after, expected[i].after);
    EXPECT_EQ(item.structural, expected[i].structural);
  }
}

TEST(WorkbookReport, GridViewsListCellChangesMovedRowsAndOneSidedSheets) {
  // Keys are the compact JSON arrays the item builder produces. A cell key names both version ids,
  // the sheet and both addresses, with null for a missing side.
  const Marks marks = {{R"(["cell","L","R","价格","B2","B3"])", Mark::Ok},
                       {R"(["move","价格",2])", Mark::Doubt}};  // structural: never judged
  const Report report = compiled("aligned", marks);
  EXPECT_EQ(report.view, "智能表格");
  expectItems(
      report,
      {{R"(["cell","L","R","价格","B2","B3"])", "价格!B2 → B3", "数值 · 5", "数值 · 6", false},
       {R"(["cell","L","R","价格",null,"D3"])", "价格!D3", "—", "文本 · 涨价", false},
       {R"(["move","价格",2])", "价格 · 行调序", "原第 2 行", "新第 3 行", true},
       {R"(["cell","L","R","新表",null,"A1"])", "新表!A1", "—", "文本 · （空文本）", false},
       {R"(["sheet","新表"])", "新表 · 新增工作表", "", "新表", true},
       {R"(["sheet","旧表"])", "旧表 · 删除工作表", "旧表", "", true}});
  EXPECT_EQ(report.items[0].mark, Mark::Ok);
  EXPECT_FALSE(report.items[2].mark.has_value());
  // Only the three non-structural cell items count: one is Ok and two are unjudged. The Doubt mark
  // stored for the moved row is not applied to it.
  EXPECT_EQ(progressText(report.items), "已判断 1 / 3 · 认可 1 · 存疑 0 · 未判断 2");
}

TEST(WorkbookReport, PlainTextViewListsTheSheetTextsChangeBlocks) {
  // The plain view skips cells and moved rows. The single text block keyed s1 comes first,
  // followed by the two one-sided sheet items that every view lists.
  const Report report = compiled("plain", {{"s1", Mark::Doubt}});
  EXPECT_EQ(report.view, "纯文本");
  expectItems(report, {{"s1", "价格 · 第 2 行", "a", "b", false},
                       {R"(["sheet","新表"])", "新表 · 新增工作表", "", "新表", true},
                       {R"(["sheet","旧表"])", "旧表 · 删除工作表", "旧表", "", true}});
  EXPECT_EQ(report.items[0].mark, Mark::Doubt);
}

TEST(WorkbookReport, WithoutTheComparisonYetThereAreNoItems) {
  // No workbook member: the record still parses, and the compiled report has zero items.
  const Json comparison = {{"versions", tableVersions()}, {"currentMode", "address"}};
  auto input = reportInputFromJson(comparison, {}, "now");
  ASSERT_TRUE(input) << input.error();
  EXPECT_TRUE(compileReport(*input).items.empty());
}

TEST(WorkbookReport, BadRecordsAreRefusedWithTheirPlace) {
  const struct {
    const char* why;
    Json patch;  // replaces the first sheet's member
    const char* member;
    const char* error;
  } cases[] = {
      {"unknown status", "gone", "status",
       "comparison.workbook.sheets[0].status: unknown sheet status \"gone\", expected \"paired\", "
       "\"removed\" or \"added\""},
      {"a change without cells", Json::array({Json::object()}), "cells",
       "comparison.workbook.sheets[0].cells[0]: a cell change needs a cell"},
      {"row number zero", Json::array({{{"fromRow", 0}, {"toRow", 1}}}), "movedRows",
       "comparison.workbook.sheets[0].movedRows[0].fromRow: row number out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Json book = workbook();
    // Each case overwrites one member of the first sheet in a fresh copy. Only that member is
    // malformed, so each error path points into sheets[0].
    book["sheets"][0][c.member] = c.patch;
    const Json comparison = {
        {"versions", tableVersions()}, {"currentMode", "aligned"}, {"workbook", book}};
    // The expected messages begin with the fourth argument, comparison, followed by the member
    // path down to the bad value.
    auto input = reportInputFromJson(comparison, {}, "now", "comparison");
    ASSERT_FALSE(input);
    EXPECT_EQ(input.error(), c.error);
  }
}

}  // namespace
}  // namespace quillo::report
