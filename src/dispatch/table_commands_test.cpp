/*
 * Tests the table commands through the command harness, with CSV text read into held versions. One
 * test checks the record layouts and labels, and that a released version is refused with the
 * lines-not-held code. Another checks the kept comparison: its pages, find hits and the dropping
 * of an old token. The last checks that nested records are refused with their full path.
 */
#include <gtest/gtest.h>

#include "core/util/base64.h"
#include "dispatch/commands.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

// Joins the gtest fixture with CommandHarness, which runs a command by name with JSON arguments.
struct TableCommands : ::testing::Test, CommandHarness {};

TEST_F(TableCommands, HeldVersionsCompareByIdAndRecordsKeepTheirFieldOrder) {
  const std::string csv = "id,qty\n1,10\n2,20\n";
  // The bytes go as base64 under `$bytes`; `sheetSizes` switches the record to sheet sizes only.
  const auto readCsv = [&](bool sheetSizes) {
    Json args = {
        {"name", "t.csv"},
        {"bytes", {{"$bytes", base64Encode(std::vector<std::uint8_t>(csv.begin(), csv.end()))}}}};
    if (sheetSizes) args["sheetSizes"] = true;
    return call("read_version_bytes", args);
  };
  // Asked plainly, the record carries every sheet whole: rows, cells and the text's lines.
  auto whole = readCsv(false);
  ASSERT_TRUE(whole.ok()) << whole.error();
  const Json wholeSheet = json(whole).at("sheets").at(0);
  EXPECT_EQ(wholeSheet.at("name"), "Sheet1");
  EXPECT_EQ(wholeSheet.at("rows").size(), 3u);
  // Cells name their A1 address, a 0-based column, a type and the text value: B3 is column 1 of
  // the third row.
  EXPECT_EQ(wholeSheet.at("rows").at(2).at("cells").at(1),
            Json::parse(R"({"address":"B3","column":1,"type":"text","value":"20"})"));
  // The text ends with a newline, so the last source line is empty.
  EXPECT_EQ(wholeSheet.at("sourceLines"), Json::array({"id,qty", "1,10", "2,20", ""}));

  // With sheetSizes the record names the sheet and its sizes; the cells stay in the core.
  auto read = readCsv(true);
  ASSERT_TRUE(read.ok()) << read.error();
  const Json version = json(read);
  const std::string id = version.at("id");
  // Three rows (header included) of two columns make six cells.
  EXPECT_EQ(version.at("sheets"),
            Json::parse(R"([{"name":"Sheet1","rowCount":3,"columnCount":2,"cellCount":6}])"));

  // The uppercase "CSV" checks that the extension is matched case-insensitively.
  auto right = call("parse_text_table", {{"text", "id,qty\n2,20\n1,11\n"}, {"ext", "CSV"}});
  ASSERT_TRUE(right.ok());
  // A held left side and a right side sent by value can be mixed in one comparison.
  auto compared = call("compare_workbooks", {{"leftSheets", {{"id", id}, {"heldSheets", true}}},
                                             {"rightSheets", Json::array({json(right)})},
                                             {"byAddress", false}});
  ASSERT_TRUE(compared.ok()) << compared.error();
  const Json sheet = json(compared).at(0);
  std::vector<std::string> keys;
  for (const auto& [key, value] : sheet.items()) keys.push_back(key);
  // The order of keys is checked, not only the set of keys, because records keep their field
  // order.
  EXPECT_EQ(keys, (std::vector<std::string>{"before", "after", "name", "status", "changes", "rows",
                                            "columns", "shiftedRows"}));
  // The row with id 1 is row 2 on the left and row 3 on the right; only qty changed, from 10 to
  // 11.
  EXPECT_EQ(sheet.at("changes"), Json::parse(R"([{
      "before":{"address":"B2","column":1,"type":"text","value":"10"},
      "after":{"address":"B3","column":1,"type":"text","value":"11"},
      "changeIndex":0,"segments":[{"type":"d","text":"10"},{"type":"a","text":"11"}]}])"));
  EXPECT_EQ(sheet.at("rows").at(1), Json::parse(R"({"fromRow":3,"toRow":2,"moved":false,"cells":{
      "0":{"before":{"address":"A3","column":0,"type":"text","value":"2"},
           "after":{"address":"A2","column":0,"type":"text","value":"2"}},
      "1":{"before":{"address":"B3","column":1,"type":"text","value":"20"},
           "after":{"address":"B2","column":1,"type":"text","value":"20"}}},
      "header":false,"status":"same"})"));
  // Columns pair up by their position on each side and take their label from the header.
  EXPECT_EQ(sheet.at("columns"), Json::parse(R"([{"before":0,"after":0,"label":"id"},
                                                 {"before":1,"after":1,"label":"qty"}])"));

  // A caller holding the sheets gets only their names back, the comparison otherwise the same.
  auto slim = call("compare_workbooks", {{"leftSheets", {{"id", id}, {"heldSheets", true}}},
                                         {"rightSheets", Json::array({json(right)})},
                                         {"byAddress", false},
                                         {"sheetNamesOnly", true}});
  ASSERT_TRUE(slim.ok()) << slim.error();
  Json slimSheet = json(slim).at(0);
  // With `sheetNamesOnly` only `before` and `after` shrink to the name; the loop below checks that
  // the other fields are unchanged.
  EXPECT_EQ(slimSheet.at("before"), Json::parse(R"({"name":"Sheet1"})"));
  EXPECT_EQ(slimSheet.at("after"), Json::parse(R"({"name":"Sheet1"})"));
  for (const char* field : {"changes", "rows", "columns", "shiftedRows"})
    EXPECT_EQ(slimSheet.at(field), sheet.at(field)) << field;

  const Json entry = sheet.at("changes").at(0);
  EXPECT_EQ(
      json(call("cell_change_key",
                {{"leftId", id}, {"rightId", "r"}, {"sheetName", "Sheet1"}, {"entry", entry}})),
      "[\"cell\",\"" + id + "\",\"r\",\"Sheet1\",\"B2\",\"B3\"]");
  EXPECT_EQ(json(call("cell_address_label", {{"entry", entry}})), "B2 → B3");
  // With `wholeRow` the answer is a single "e" segment holding the after text.
  EXPECT_EQ(json(call("cell_segments", {{"entry", entry}, {"wholeRow", true}})),
            Json::parse(R"([{"type":"e","text":"11"}])"));
  EXPECT_EQ(json(call("cell_value_label", {{"cell", nullptr}})), "—");
  // Columns are 0-based: A is 0, Z is 25, AA is 26, so 27 is "AB".
  EXPECT_EQ(json(call("column_letters", {{"index", 27}})), "AB");
  EXPECT_EQ(json(call("sheet_to_lines", {{"sheet", json(right)}})),
            Json::array({"id,qty", "2,20", "1,11", ""}));
  // A held sheet by its version and name; a name the version lacks is no sheet.
  EXPECT_EQ(json(call("sheet_to_lines", {{"version", id}, {"name", "Sheet1"}})),
            Json::array({"id,qty", "1,10", "2,20", ""}));
  // A name the version lacks gives an empty array, the answer for a null sheet.
  EXPECT_EQ(json(call("sheet_to_lines", {{"version", id}, {"name", "Other"}})), Json::array());

  // Once released, the id is refused with the code that makes the caller send the sheets.
  ASSERT_TRUE(call("release_versions", {{"ids", Json::array({id})}}).ok());
  auto released = call("compare_workbooks", {{"leftSheets", {{"id", id}, {"heldSheets", true}}},
                                             {"rightSheets", Json::array()},
                                             {"byAddress", false}});
  ASSERT_FALSE(released.ok());
  EXPECT_EQ(released.errorCode(), kLinesNotHeldCode);
  auto lines = call("sheet_to_lines", {{"version", id}, {"name", "Sheet1"}});
  ASSERT_FALSE(lines.ok());
  EXPECT_EQ(lines.errorCode(), kLinesNotHeldCode);
}

TEST_F(TableCommands, KeptComparisonIsServedByPagesAndFind) {
  auto read = [&](const std::string& csv) {
    auto reply = call(
        "read_version_bytes",
        {{"name", "t.csv"},
         {"bytes", {{"$bytes", base64Encode(std::vector<std::uint8_t>(csv.begin(), csv.end()))}}}});
    EXPECT_TRUE(reply.ok()) << reply.error();
    // Each read answers the held form of a side, so both sides of `sides` name versions and the
    // token is stable between calls.
    return Json{{"id", json(reply).at("id")}, {"heldSheets", true}};
  };
  const Json left = read("id,qty\n1,10\n2,20\n");
  const Json right = read("id,qty\n2,20\n1,11\n");
  const Json sides = {{"leftSheets", left}, {"rightSheets", right}, {"byAddress", false}};
  auto kept = call("workbook_comparison", sides);
  ASSERT_TRUE(kept.ok()) << kept.error();
  const std::string token = json(kept).at("comparison");
  const Json summary = json(kept).at("sheets").at(0);
  auto whole = call("compare_workbooks", sides);
  ASSERT_TRUE(whole.ok()) << whole.error();
  const Json full = json(whole).at(0);
  // The summary has the same changes as the whole answer, with the header row apart from the
  // pages.
  EXPECT_EQ(summary.at("changes"), full.at("changes"));
  EXPECT_EQ(summary.at("header"), full.at("rows").at(0));
  // The count excludes the header row: two data rows.
  EXPECT_EQ(summary.at("rowCount"), 2);

  // The pages hold the whole answer's rows but the header, in order.
  auto page = call(
      "sheet_rows",
      {{"comparison", token}, {"sheet", 0}, {"from", 0}, {"count", 80}, {"changedOnly", false}});
  ASSERT_TRUE(page.ok()) << page.error();
  Json rows = full.at("rows");
  // Pages leave out the header, so the whole answer's first row is removed before comparing.
  rows.erase(rows.begin());
  EXPECT_EQ(json(page).at("rows"), rows);

  // The edited cell shows 10 then 11: the hit is in the second listed row, at UTF-16 2–4.
  auto found =
      call("find_sheet_cells", {{"comparison", token}, {"query", "11"}, {"changedOnly", false}});
  ASSERT_TRUE(found.ok()) << found.error();
  // Sheet 0, position 1, column 1, from 2 to 4.
  EXPECT_EQ(json(found), Json::array({0, 1, 1, 2, 4}));

  // The same held versions find the comparison kept; sheets given by value get tokens of their
  // own, and once enough others came the first is dropped.
  EXPECT_EQ(json(call("workbook_comparison", sides)).at("comparison"), token);
  // The held comparison was just found and moved to the front; four by-value comparisons make five
  // entries, so it is dropped from the back.
  for (int i = 0; i < 4; ++i) {
    auto other =
        call("workbook_comparison",
             {{"leftSheets", Json::array()}, {"rightSheets", Json::array()}, {"byAddress", false}});
    ASSERT_TRUE(other.ok()) << other.error();
    EXPECT_NE(json(other).at("comparison"), token);
  }
  auto dropped = call(
      "sheet_rows",
      {{"comparison", token}, {"sheet", 0}, {"from", 0}, {"count", 80}, {"changedOnly", false}});
  ASSERT_FALSE(dropped.ok());
  // A dropped token answers the comparison-not-held code, not a plain argument error.
  EXPECT_EQ(dropped.errorCode(), kComparisonNotHeldCode);
  // Asking again computes the comparison anew and keeps it under the same token.
  const std::string again = json(call("workbook_comparison", sides)).at("comparison");
  auto noSheet = call(
      "sheet_rows",
      {{"comparison", again}, {"sheet", 3}, {"from", 0}, {"count", 80}, {"changedOnly", false}});
  ASSERT_FALSE(noSheet.ok());
  // The book has one sheet, so sheet 3 is refused with a plain argument error.
  EXPECT_EQ(noSheet.error(), "invalid args `sheet` for command `sheet_rows`: no such sheet");
}

// Each case names a command, its arguments, and the exact message, path included, that refuses
// them.
TEST_F(TableCommands, NestedRecordsAreRefusedWithTheirPath) {
  const struct {
    const char* command;
    Json args;
    const char* error;
  } cases[] = {
      {"compare_sheets",
       {{"left",
         {{"name", "S"},
          {"rows", Json::array({{{"number", 1},
                                 {"cells", Json::array({{{"address", "A1"},
                                                         {"column", 0},
                                                         {"type", "money"},
                                                         {"value", "1"}}})}}})}}},
        {"byAddress", false}},
       "invalid args `left` for command `compare_sheets`: left.rows[0].cells[0].type: unknown "
       "cell type `money`"},
      {"compare_sheets",
       {{"right",
         {{"name", "S"}, {"rows", Json::array({{{"number", 0}, {"cells", Json::array()}}})}}},
        {"byAddress", false}},
       "invalid args `right` for command `compare_sheets`: right.rows[0].number: invalid value: "
       "integer `0`, expected a row number from 1 to 4294967295"},
      {"compare_sheets",
       {{"byAddress", false}, {"options", {{"ignoreCase", "yes"}}}},
       "invalid args `options` for command `compare_sheets`: options.ignoreCase: invalid type: "
       "string \"yes\", expected a boolean"},
      {"compare_workbooks",
       {{"leftSheets", {{"id", "ver-1"}, {"heldSheets", false}}},
        {"rightSheets", Json::array()},
        {"byAddress", false}},
       "invalid args `leftSheets` for command `compare_workbooks`: leftSheets.heldSheets: expected "
       "`true` with an id"},
      {"compare_workbooks",
       {{"leftSheets", Json::array({{{"rows", Json::array()}}})},
        {"rightSheets", Json::array()},
        {"byAddress", false}},
       "invalid args `leftSheets` for command `compare_workbooks`: leftSheets[0]: missing field "
       "`name`"},
      {"compare_workbooks",
       {{"leftSheets", "x"}, {"rightSheets", Json::array()}, {"byAddress", false}},
       "invalid args `leftSheets` for command `compare_workbooks`: leftSheets: invalid type: "
       "string \"x\", expected a sequence"},
      {"cell_segments",
       {{"entry",
         {{"before", {{"address", "A1"}, {"column", -1}, {"type", "text"}, {"value", ""}}}}},
        {"wholeRow", false}},
       "invalid args `entry` for command `cell_segments`: entry.before.column: invalid type: "
       "integer `-1`, expected u64"},
      {"cell_change_key",
       {{"leftId", "a"}, {"rightId", "b"}, {"sheetName", "S"}, {"entry", {{"changeIndex", 1.5}}}},
       "invalid args `entry` for command `cell_change_key`: entry.changeIndex: invalid type: "
       "floating point `1.5`, expected u64"},
      {"cell_segments",
       {{"entry",
         {{"segments",
           Json::array({{{"type", "e"}, {"text", "x"}}, {{"type", "x"}, {"text", ""}}})}}},
        {"wholeRow", false}},
       "invalid args `entry` for command `cell_segments`: entry.segments[1].type: unknown segment "
       "type `x`"},
      {"cell_value_label",
       {{"cell", {{"address", "A1"}, {"column", 0}, {"type", "text"}}}},
       "invalid args `cell` for command `cell_value_label`: cell: missing field `value`"},
  };
  for (const auto& c : cases) {
    // The trace names the command, so a failing case can be told apart in the output.
    SCOPED_TRACE(c.command);
    auto reply = call(c.command, c.args);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.error);
  }
}

}  // namespace
}  // namespace quillo::dispatch
