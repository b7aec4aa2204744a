/*
 * Tests the sheet comparison end to end on small grids built by `sample::grid`, where a value
 * starting with "#" becomes a numeric cell, as the type labels near the end show. Each test
 * compares two sheets and checks the row pairing rendered by `rowsOf`, the column labels from
 * `labelsOf`, the change count and `shiftedRows`. Other tests cover the entry helpers, workbook
 * pairing and `sheetToLines`.
 */
#include "core/sheets/compare.h"

#include <gtest/gtest.h>

#include "core/sheets/testing_sheet.h"

namespace quillo::sheets {
namespace {

using engine::CompareOptions;

using sample::grid;

// Rows as "from→to status[ moved][ header]", one per line.
std::string rowsOf(const SheetComparison& c) {
  std::string out;
  for (const auto& row : c.rows) {
    out += row.fromRow ? std::to_string(*row.fromRow) : "-";
    out += "→";
    out += row.toRow ? std::to_string(*row.toRow) : "-";
    // Indexed by the enum's value, so the order must match RowStatus (Modified, Same, Removed,
    // Added); reordering the enum silently mislabels every expectation.
    static const char* kStatus[] = {" modified", " same", " removed", " added"};
    out += kStatus[static_cast<int>(row.status)];
    if (row.moved) out += " moved";
    if (row.header) out += " header";
    out += "\n";
  }
  return out;
}

std::string labelsOf(const SheetComparison& c) {
  std::string out;
  for (const auto& col : c.columns) out += col.label + ";";
  return out;
}

TEST(CompareSheets, KeyColumnReorderedColumnsAndMovedRows) {
  const Sheet left = grid(
      "S",
      {{"编号", "名称", "价格"}, {"#1", "苹果", "#5"}, {"#2", "香蕉", "#3"}, {"#3", "梨", "#4"}});
  const Sheet right = grid("S", {{"名称", "编号", "价格", "备注"},
                                 {"梨", "#3", "#4"},
                                 {"苹果", "#1", "#6", "涨价"},
                                 {"西瓜", "#4", "#9"}});
  // The key column 编号 pairs #1 and #3 across the column reorder; #2 has no partner, so it is
  // removed, and #4 is added.
  const auto c = compareSheets(&left, &right, false, {});
  EXPECT_EQ(labelsOf(c), "名称;编号;价格;备注;");
  EXPECT_EQ(rowsOf(c),
            "1→1 modified header\n"
            "3→- removed\n"
            "4→2 same\n"
            "2→3 modified moved\n"
            "-→4 added\n");
  // The header gains 备注 (1), removed row 3 has three cells (3), apple changes price and gains a
  // note (2), and added 西瓜 has three cells (3), for 9.
  EXPECT_EQ(c.changes.size(), 9u);
  // Only the 梨 row (4→2) and the apple row (2→3) change row number; the header stays at 1→1.
  EXPECT_EQ(c.shiftedRows, 2u);
  // The price change carries its segments; the added note does not.
  const auto& apple = c.rows[3].cells;
  ASSERT_EQ(apple.size(), 4u);
  // Changes run in row order: the header's 备注 is 0, removed row 3 holds 1 to 3, so apple's price
  // is 4.
  EXPECT_EQ(apple[2].second.changeIndex, 4u);
  ASSERT_TRUE(apple[2].second.segments.has_value());
  EXPECT_EQ(*apple[2].second.segments, (std::vector<engine::Segment>{{'d', "5"}, {'a', "6"}}));
  EXPECT_FALSE(apple[3].second.segments.has_value());
  // The price sits in column C on both sides, at row 2 on the left and row 3 on the right.
  EXPECT_EQ(cellAddressLabel(apple[2].second), "C2 → C3");
  for (std::size_t i = 0; i < c.changes.size(); ++i) EXPECT_EQ(c.changes[i].changeIndex, i);
}

TEST(CompareSheets, HeaderlessAnchorsAndByAddress) {
  const Sheet left = grid("S", {{"#1", "#2"}, {"#3", "#4"}, {"#5", "#6"}});
  const Sheet right = grid("S", {{"#1", "#2"}, {"#9", "#9"}, {"#3", "#4"}, {"#5", "#7"}});
  const auto anchored = compareSheets(&left, &right, false, {});
  // Without header text the labels are column letters and rows pair by content, so the inserted #9
  // row is added and the #6→#7 row is modified.
  EXPECT_EQ(rowsOf(anchored), "1→1 same\n-→2 added\n2→3 same\n3→4 modified\n");
  EXPECT_EQ(anchored.shiftedRows, 2u);
  EXPECT_EQ(labelsOf(anchored), "A;B;");
  const auto byAddress = compareSheets(&left, &right, true, {});
  // By address, rows 2 and 3 each differ in both cells (4 changes) and added row 4 adds two more,
  // for 6.
  EXPECT_EQ(rowsOf(byAddress), "1→1 same\n2→2 modified\n3→3 modified\n-→4 added\n");
  EXPECT_EQ(byAddress.changes.size(), 6u);
}

TEST(CompareSheets, KeyChoiceAndRepeatedKeys) {
  // Two "…编号" columns: the one whose values are unique on both sides is the key, so swapped
  // rows pair by it.
  const Sheet orders =
      grid("S", {{"客户编号", "订单编号", "金额"}, {"C1", "#101", "#10"}, {"C1", "#102", "#20"}});
  const Sheet swapped =
      grid("S", {{"客户编号", "订单编号", "金额"}, {"C1", "#102", "#20"}, {"C1", "#101", "#10"}});
  const auto byOrder = compareSheets(&orders, &swapped, false, {});
  EXPECT_TRUE(byOrder.changes.empty());
  // Both data rows swap places, so both count as shifted, yet nothing changes.
  EXPECT_EQ(byOrder.shiftedRows, 2u);

  // The first header column is the key; rows sharing its value are told apart by their text.
  const Sheet staff =
      grid("S", {{"部门", "姓名", "备注"}, {"销售", "张三", "甲"}, {"销售", "李四", "乙"}});
  const Sheet sorted =
      grid("S", {{"部门", "姓名", "备注"}, {"销售", "李四", "乙"}, {"销售", "张三", "甲"}});
  const auto c = compareSheets(&staff, &sorted, false, {});
  EXPECT_TRUE(c.changes.empty());
  // Only one of the two swapped rows is marked moved.
  EXPECT_EQ(rowsOf(c), "1→1 same header\n3→2 same\n2→3 same moved\n");
}

TEST(CompareSheets, TypesOptionsAndLabels) {
  // A CSV against a workbook holding the same data as numbers is type-blind.
  const Sheet csv = grid("Sheet1", {{"编号", "数量"}, {"1", "10"}, {"2", "20"}}, true);
  const Sheet book = grid("数据", {{"编号", "数量"}, {"#1", "#10"}, {"#2", "#20"}});
  // Run in both directions: the pair takes the workbook sheet's name whichever side the CSV is on,
  // even though the names differ.
  for (const auto& c :
       {compareWorkbooks({csv}, {book}, false, {}), compareWorkbooks({book}, {csv}, false, {})}) {
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].name, "数据");
    EXPECT_EQ(c[0].status, SheetStatus::Paired);
    EXPECT_TRUE(c[0].changes.empty());
  }

  // Between two workbooks a type change with an equal value is a change without segments.
  const Sheet one = grid("S", {{"#1"}});
  const Sheet text = grid("S", {{"1"}});
  const auto typed = compareSheets(&one, &text, false, {});
  ASSERT_EQ(typed.changes.size(), 1u);
  const CellEntry& entry = typed.changes[0];
  EXPECT_FALSE(entry.segments.has_value());
  EXPECT_EQ(cellValueLabel(entry.before), "数值 · 1");
  EXPECT_EQ(cellValueLabel(entry.after), "文本 · 1");
  EXPECT_EQ(cellValueLabel(nullptr), "—");
  // Without segments, a non-whole-row view shows the delete of the left value label and the add of
  // the right one; a whole-row view shows only the raw value as 'e'.
  EXPECT_EQ(cellSegments(entry, false),
            (std::vector<engine::Segment>{{'d', "数值 · 1"}, {'a', "文本 · 1"}}));
  EXPECT_EQ(cellSegments(entry, true), (std::vector<engine::Segment>{{'e', "1"}}));
  EXPECT_EQ(cellAddressLabel(entry), "A1");
  EXPECT_EQ(cellChangeKey("ver-a", "ver-b", "S", entry),
            R"(["cell","ver-a","ver-b","S","A1","A1"])");

  // Under ignoreSpace a blank text cell missing on the other side is no change.
  const Sheet spaced = grid("S", {{"a", " "}});
  const Sheet bare = grid("S", {{"a"}});
  // With default options the lone blank cell on the left is one removed change.
  EXPECT_EQ(compareSheets(&spaced, &bare, false, {}).changes.size(), 1u);
  // The positional fields set ignoreSpace first and ignoreCase second.
  EXPECT_TRUE(compareSheets(&spaced, &bare, false, CompareOptions{true, false}).changes.empty());
  // ignoreCase pairs and compares lower-cased values, labels keep the headers as written.
  const Sheet upper = grid("S", {{"Name", "ID"}, {"ALPHA", "#1"}});
  const Sheet lower = grid("S", {{"name", "id"}, {"alpha", "#1"}});
  const auto cased = compareSheets(&upper, &lower, false, CompareOptions{false, true});
  EXPECT_TRUE(cased.changes.empty());
  // The labels come from the right sheet's headers here.
  EXPECT_EQ(labelsOf(cased), "name;id;");
  EXPECT_EQ(rowsOf(cased), "1→1 same header\n2→2 same\n");
}

TEST(CompareWorkbooks, SheetsPairByNameIgnoringCase) {
  const std::vector<Sheet> left = {grid("Data", {{"a"}}), grid("Old", {{"x"}})};
  const std::vector<Sheet> right = {grid("New", {{"y"}}), grid("data", {{"a"}})};
  // Results follow the right workbook's sheet order, with unmatched left sheets after; the paired
  // sheet takes the right name "data".
  const auto c = compareWorkbooks(left, right, false, {});
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].name, "New");
  EXPECT_EQ(c[0].status, SheetStatus::Added);
  EXPECT_EQ(c[1].name, "data");
  EXPECT_EQ(c[1].status, SheetStatus::Paired);
  EXPECT_TRUE(c[1].changes.empty());
  EXPECT_EQ(c[2].name, "Old");
  EXPECT_EQ(c[2].status, SheetStatus::Removed);
  // A removed sheet still lists its rows, and their cells render whole-row segments.
  EXPECT_EQ(rowsOf(c[2]), "1→- removed\n");
  EXPECT_EQ(cellSegments(c[2].rows[0].cells[0].second, true),
            (std::vector<engine::Segment>{{'e', "x"}}));
}

TEST(CompareSheets, ManyDifferentRowsFallBackToUniqueAnchors) {
  // 600 new rows in front of 600 kept ones is beyond the capped anchor search; the unique rows
  // still anchor.
  std::vector<std::vector<std::string>> kept, grown;
  // The right sheet is 1200 rows: 600 one-cell rows first, then the 600 kept rows unchanged.
  for (int i = 0; i < 600; ++i) grown.push_back({"new" + std::to_string(i)});
  for (int i = 0; i < 600; ++i) {
    kept.push_back({"row" + std::to_string(i), "#" + std::to_string(i)});
    grown.push_back({"row" + std::to_string(i), "#" + std::to_string(i)});
  }
  const Sheet left = grid("S", kept);
  const Sheet right = grid("S", grown);
  const auto c = compareSheets(&left, &right, false, {});
  std::size_t same = 0, added = 0;
  for (const auto& row : c.rows) {
    same += row.status == RowStatus::Same;
    added += row.status == RowStatus::Added;
  }
  EXPECT_EQ(same, 600u);
  EXPECT_EQ(added, 600u);
  // Every kept row sits 600 rows lower on the right, so all 600 are shifted.
  EXPECT_EQ(c.shiftedRows, 600u);
  EXPECT_EQ(c.rows.front().toRow, 1u);  // the added rows come first, in row order
}

TEST(SheetToLines, TabsQuotesAndBreaks) {
  Sheet sheet = grid("S", {{"a", "", "b\tc"}, {}, {"x\ny", "say \"hi\""}});
  // The empty cell still yields its tab, the empty middle row yields no line here, and the quoted
  // "x\ny" value splits across two lines.
  EXPECT_EQ(sheetToLines(&sheet),
            (std::vector<std::string>{"a\t\t\"b\tc\"", "\"x", "y\"\t\"say \"\"hi\"\"\""}));
  sheet.sourceLines = std::vector<std::string>{"sep=;", "a;b"};
  // When `sourceLines` is set, it is returned exactly as stored, without parsing.
  EXPECT_EQ(sheetToLines(&sheet), *sheet.sourceLines);
  EXPECT_TRUE(sheetToLines(nullptr).empty());
}

}  // namespace
}  // namespace quillo::sheets
