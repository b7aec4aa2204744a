#include <gtest/gtest.h>

#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

struct PageCommands : ::testing::Test, CommandHarness {};

TEST_F(PageCommands, PairsDistinctLinesAndComparisonSpeakTheRecords) {
  const Json left = Json::parse(R"([
    {"id":256,"creationId":"1","lines":["封面","页脚"]},
    {"id":257,"creationId":"2","imageKey":"ab","lines":["产品","页脚"]}])");
  const Json right = Json::parse(R"([
    {"id":257,"creationId":"2","imageKey":"ab","lines":["产品","页脚"]},
    {"id":256,"creationId":"1","lines":["封面 新","页脚"]}])");

  auto paired = call("pair_pages", {{"left", left}, {"right", right}, {"family", "presentation"}});
  ASSERT_TRUE(paired.ok()) << paired.error();
  EXPECT_EQ(json(paired), Json::parse(R"([
    {"left":1,"right":0,"kind":"same","moved":false},
    {"left":0,"right":1,"kind":"modified","moved":true}])"));

  auto distinct = call("distinct_lines", {{"pages", left}});
  ASSERT_TRUE(distinct.ok()) << distinct.error();
  EXPECT_EQ(json(distinct), Json::parse(R"([
    {"title":"封面","lines":["封面"]},{"title":"产品","lines":["产品"]}])"));

  auto compared = call("compare_pages",
                       {{"left", {{"id", "A"}, {"family", "presentation"}, {"slides", left}}},
                        {"right", {{"id", "B"}, {"family", "presentation"}, {"slides", right}}}});
  ASSERT_TRUE(compared.ok()) << compared.error();
  const Json result = json(compared);
  EXPECT_EQ(result.at("options"), nullptr);
  EXPECT_EQ(result.at("visualPending"), 0);
  ASSERT_EQ(result.at("pages").size(), 2u);
  const Json& moved = result.at("pages").at(1);
  EXPECT_EQ(moved.at("key"), R"(["slide","A","B",0,1])");
  EXPECT_EQ(moved.at("status"), "调序 · 正文修改");
  EXPECT_EQ(moved.at("location"), "第 1 页 → 第 2 页");
  // The page goes back as it was given, field for field.
  EXPECT_EQ(moved.at("before"), left.at(0));
  EXPECT_EQ(result.at("changes").size(), 1u);
}

TEST_F(PageCommands, PdfComparisonMergesVisualResults) {
  const Json pages = Json::parse(R"([{"lines":["一"],"headings":{"0":1}},{"lines":["二"]}])");
  const Json visual = Json::parse(
      R"({"[\"pdf\",\"A\",\"B\",0,0]":{"width":10,"height":10,"changedPixels":1,"diffPercent":1}})");
  auto compared =
      call("compare_pages", {{"left", {{"id", "A"}, {"family", "pdf"}, {"pages", pages}}},
                             {"right", {{"id", "B"}, {"family", "pdf"}, {"pages", pages}}},
                             {"options", {{"ignoreCase", true}}},
                             {"visualResults", visual}});
  ASSERT_TRUE(compared.ok()) << compared.error();
  const Json result = json(compared);
  EXPECT_EQ(result.at("options"), Json::parse(R"({"ignoreSpace":false,"ignoreCase":true})"));
  EXPECT_EQ(result.at("pages").at(0).at("status"), "视觉差异 1%");
  EXPECT_EQ(result.at("pages").at(0).at("visual").at("diffPercent"), 1);
  EXPECT_EQ(result.at("pages").at(0).at("after").at("headings"), Json::parse(R"({"0":1})"));
  EXPECT_EQ(result.at("pages").at(1).at("visual"), "pending");
  EXPECT_EQ(result.at("textPages").at(0).at("status"), "正文相同");
  EXPECT_EQ(result.at("visualPending"), 1);
}

TEST_F(PageCommands, BadInputIsRefusedWithItsPlace) {
  const struct {
    const char* name;
    const char* command;
    Json args;
    const char* message;
  } cases[] = {
      {"an unknown family",
       "pair_pages",
       {{"left", Json::array()}, {"right", Json::array()}, {"family", "docx"}},
       "invalid args `family` for command `pair_pages`: expected \"pdf\" or \"presentation\""},
      {"a line that is not text",
       "distinct_lines",
       {{"pages", Json::parse(R"([{"lines":[1]}])")}},
       "invalid args `pages` for command `distinct_lines`: pages[0].lines[0]: invalid type: "
       "integer `1`, expected a string"},
      {"an unknown recognition state",
       "pair_pages",
       {{"left", Json::parse(R"([{"lines":[],"ocr":"maybe"}])")},
        {"right", Json::array()},
        {"family", "pdf"}},
       "invalid args `left` for command `pair_pages`: left[0].ocr: unknown recognition state "
       "`maybe`"},
      {"a visual result of the wrong kind",
       "compare_pages",
       {{"left", {{"id", "A"}, {"family", "pdf"}, {"pages", Json::array()}}},
        {"right", {{"id", "B"}, {"family", "pdf"}, {"pages", Json::array()}}},
        {"visualResults", {{"k", 3}}}},
       "invalid args `visualResults` for command `compare_pages`: visualResults.k: invalid type: "
       "integer `3`, expected a map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = call(c.command, c.args);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.message);
  }
}

}  // namespace
}  // namespace quillo::dispatch
