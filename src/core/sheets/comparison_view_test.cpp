/*
 * Checks the comparison view on one fixture: the summary's counts, change places and moved rows,
 * pages with and without the changed-only filter, and find's order, case folding, UTF-16 offsets
 * and limit. Listed positions are 桃 0, 苹果 1, the swapped pair 2 and 3, the added row 4 and the
 * removed row 5.
 */
#include "core/sheets/comparison_view.h"

#include <gtest/gtest.h>

#include "core/sheets/testing_sheet.h"

namespace quillo::sheets {
namespace {

using sample::grid;

// Keyed by 编号: 桃 unchanged, 苹果's price edited, 梨 and 香蕉 swapped, a row added, a row
// removed, and a column 备注 added to the header.
struct Fixture {
  Sheet left = grid("S", {{"编号", "名称", "价格"},
                          {"#0", "桃", "#1"},
                          {"#1", "苹果", "#5"},
                          {"#2", "香蕉", "#3"},
                          {"#3", "梨", "#4"},
                          {"#4", "Ärger", "#1"}});
  Sheet right = grid("S", {{"编号", "名称", "价格", "备注"},
                           {"#0", "桃", "#1"},
                           {"#1", "苹果", "#6"},
                           {"#3", "梨", "#4"},
                           {"#2", "香蕉", "#3"},
                           {"#5", "😀New", "#2"}});
  // Right's added 备注 column gives the header change and its #5 row the added row. Left's #4 Ärger
  // row is the removed one, and 苹果's price going from 5 to 6 is the edit.
  SheetComparison c = compareSheets(&left, &right, false, {});
};

TEST(ComparisonView, SummaryPlacesEveryChangeAmongTheListedRows) {
  const Fixture f;
  std::string text;
  appendSummary(text, f.c);
  const Json summary = Json::parse(text);
  EXPECT_FALSE(summary.contains("rows"));
  EXPECT_EQ(summary.at("header").at("header"), true);
  // Listed: 2→2, 3→3, the swapped pair, the added and the removed row; with the filter the
  // unchanged 桃 and the swapped row that stayed in order drop out.
  EXPECT_EQ(summary.at("rowCount"), 6);
  EXPECT_EQ(summary.at("changedRowCount"), 4);
  // There are eight changes in order. First comes the new 备注 header cell at column 3 with no
  // position, then the 苹果 price at 1 (0 filtered). After that come three cells each for the added
  // row at 4 (2 filtered) and the removed row at 5 (3 filtered).
  EXPECT_EQ(summary.at("changePlaces"), Json::parse(R"([[-1,-1,3],[1,0,2],
      [4,2,0],[4,2,1],[4,2,2],[5,3,0],[5,3,1],[5,3,2]])"));
  ASSERT_EQ(summary.at("changes").size(), 8u);
  EXPECT_EQ(summary.at("changes").at(1).at("after").at("value"), "6");
  Json moved = Json::array();
  for (const auto& row : f.c.rows) {
    if (row.moved) moved.push_back({*row.fromRow, *row.toRow});
  }
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(summary.at("movedRows"), moved);
}

TEST(ComparisonView, PagesOfListedRows) {
  const Fixture f;
  struct Case {
    const char* why;
    bool changedOnly;
    std::size_t from, count;
    std::size_t total;
    std::vector<std::int64_t> fromRows;  // -1 for an added row
  };
  // The test leaves open which of the swapped pair is marked moved. The row at filtered position 1
  // came from row 5 when rows[3] is the moved one, and from row 4 otherwise.
  const std::int64_t movedFrom = f.c.rows[3].moved ? 5 : 4;
  // Positions 4 and 5 are the added row, which has no fromRow, and the removed row from left's row
  // 6.
  const Case cases[] = {
      {"first page of all rows", false, 0, 2, 6, {2, 3}},
      {"a page running past the end is cut", false, 4, 80, 6, {-1, 6}},
      {"only changed or moved rows", true, 1, 2, 4, {movedFrom, -1}},
      {"past the end there are no rows", true, 9, 80, 4, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string text;
    appendRowsPage(text, f.c, c.changedOnly, c.from, c.count);
    const Json page = Json::parse(text);
    EXPECT_EQ(page.at("total"), c.total);
    std::vector<std::int64_t> fromRows;
    for (const auto& row : page.at("rows"))
      fromRows.push_back(row.contains("fromRow") ? row.at("fromRow").get<std::int64_t>() : -1);
    EXPECT_EQ(fromRows, c.fromRows);
  }
}

TEST(ComparisonView, FindMatchesTheShownTextsInGridOrder) {
  const Fixture f;
  // The same comparison appears twice, so a hit on the second sheet repeats the first with sheet
  // index 1.
  const std::vector<SheetComparison> sheets{f.c, f.c};
  struct Case {
    const char* why;
    const char* query;
    bool changedOnly;
    std::size_t limit;
    std::vector<std::vector<std::int64_t>> hits;  // sheet, position, column, start, end
  };
  // A limit of 1 stops before the second sheet's copy of a hit. The emoji takes two UTF-16 units,
  // so NEW spans 2 to 5.
  const Case cases[] = {
      {"a header label, then the same on the second sheet",
       "价格",
       false,
       100,
       {{0, -1, 2, 0, 2}, {1, -1, 2, 0, 2}}},
      {"the changed header cell's text", "备注", false, 1, {{0, -1, 3, 0, 2}}},
      {"case folds beyond ASCII; offsets count UTF-16 units", "är", false, 1, {{0, 5, 1, 0, 2}}},
      {"after a character outside the BMP", "NEW", false, 1, {{0, 4, 1, 2, 5}}},
      {"an edited cell shows both values", "56", false, 1, {{0, 1, 2, 0, 2}}},
      {"an unchanged row is not listed under the filter", "桃", true, 100, {}},
      {"an unchanged row is listed without it", "桃", false, 1, {{0, 0, 1, 0, 1}}},
      {"the empty query finds nothing", "", false, 100, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::vector<std::int64_t>> got;
    for (const auto& h : findCells(sheets, c.query, c.changedOnly, c.limit))
      got.push_back({h.sheet, h.position, h.column, h.start, h.end});
    EXPECT_EQ(got, c.hits);
  }
  // Hits never overlap: "aa" twice in "aaaa", not three times.
  const Sheet a = grid("A", {{"aaaa"}});
  const Sheet b = grid("A", {{"aaaa"}});
  EXPECT_EQ(findCells({compareSheets(&a, &b, true, {})}, "AA", false, 100).size(), 2u);
}

}  // namespace
}  // namespace quillo::sheets
