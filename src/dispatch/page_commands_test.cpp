/*
 * Drives the page commands through the command harness and checks their JSON replies: pairing,
 * distinctive lines and comparison on given page lists, the merge of visual results into a PDF
 * comparison, and the refusal of bad input with its place. A second fixture has the core read
 * small drawn PDFs as versions under one window, so sides can be named by id with heldPages and
 * checked against the records that read returned. Held versions are released on tear-down, and the
 * release_versions calls inside the tests bring out the lines-not-held code a caller must answer
 * by sending the pages.
 */
#include <gtest/gtest.h>

#include "core/pdf/test_pdfs.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

// Joins the gtest fixture with CommandHarness, which supplies call, json and the reply accessors
// used below.
struct PageCommands : ::testing::Test, CommandHarness {};

TEST_F(PageCommands, PairsDistinctLinesAndComparisonSpeakTheRecords) {
  const Json left = Json::parse(R"([
    {"id":256,"creationId":"1","lines":["封面","页脚"]},
    {"id":257,"creationId":"2","imageKey":"ab","lines":["产品","页脚"]}])");
  // The same two pages in swapped order, with one line of page 256 changed, so pairing has to
  // follow the pages across positions.
  const Json right = Json::parse(R"([
    {"id":257,"creationId":"2","imageKey":"ab","lines":["产品","页脚"]},
    {"id":256,"creationId":"1","lines":["封面 新","页脚"]}])");

  auto paired = call("pair_pages", {{"left", left}, {"right", right}, {"family", "presentation"}});
  ASSERT_TRUE(paired.ok()) << paired.error();
  // Left page 1 matches right page 0 unchanged and is not marked moved, while left page 0 goes to
  // right 1 with a changed line and is marked moved.
  EXPECT_EQ(json(paired), Json::parse(R"([
    {"left":1,"right":0,"kind":"same","moved":false},
    {"left":0,"right":1,"kind":"modified","moved":true}])"));

  auto distinct = call("distinct_lines", {{"pages", left}});
  ASSERT_TRUE(distinct.ok()) << distinct.error();
  // The line both pages share is dropped; each page keeps only its own line, which here is also
  // its title.
  EXPECT_EQ(json(distinct), Json::parse(R"([
    {"title":"封面","lines":["封面"]},{"title":"产品","lines":["产品"]}])"));

  auto compared = call("compare_pages",
                       {{"left", {{"id", "A"}, {"family", "presentation"}, {"slides", left}}},
                        {"right", {{"id", "B"}, {"family", "presentation"}, {"slides", right}}}});
  ASSERT_TRUE(compared.ok()) << compared.error();
  const Json result = json(compared);
  // No options were sent, so the reply carries null options.
  EXPECT_EQ(result.at("options"), nullptr);
  EXPECT_EQ(result.at("visualPending"), 0);
  ASSERT_EQ(result.at("pages").size(), 2u);
  const Json& moved = result.at("pages").at(1);
  // The key holds the family tag, both version ids and the pair's left and right indices, here 0
  // and 1; visual results are keyed the same way, as the next test shows.
  EXPECT_EQ(moved.at("key"), R"(["slide","A","B",0,1])");
  EXPECT_EQ(moved.at("status"), "调序 · 正文修改");
  // Positions 0 and 1 are shown counted from one.
  EXPECT_EQ(moved.at("location"), "第 1 页 → 第 2 页");
  // The page goes back as it was given, field for field.
  EXPECT_EQ(moved.at("before"), left.at(0));
  // Only the pair with changed text is listed under changes.
  EXPECT_EQ(result.at("changes").size(), 1u);
}

TEST_F(PageCommands, PdfComparisonMergesVisualResults) {
  // Both sides get the same pages, so any difference must come from the visual results; the first
  // page's headings map must come back untouched.
  const Json pages = Json::parse(R"([{"lines":["一"],"headings":{"0":1}},{"lines":["二"]}])");
  // A visual result for the first pair only; the second pair has none.
  const Json visual = Json::parse(
      R"({"[\"pdf\",\"A\",\"B\",0,0]":{"width":10,"height":10,"changedPixels":1,"diffPercent":1}})");
  auto compared =
      call("compare_pages", {{"left", {{"id", "A"}, {"family", "pdf"}, {"pages", pages}}},
                             {"right", {{"id", "B"}, {"family", "pdf"}, {"pages", pages}}},
                             {"options", {{"ignoreCase", true}}},
                             {"visualResults", visual}});
  ASSERT_TRUE(compared.ok()) << compared.error();
  const Json result = json(compared);
  // The options come back filled out, with ignoreSpace at false.
  EXPECT_EQ(result.at("options"), Json::parse(R"({"ignoreSpace":false,"ignoreCase":true})"));
  EXPECT_EQ(result.at("pages").at(0).at("status"), "视觉差异 1%");
  EXPECT_EQ(result.at("pages").at(0).at("visual").at("diffPercent"), 1);
  EXPECT_EQ(result.at("pages").at(0).at("after").at("headings"), Json::parse(R"({"0":1})"));
  // A pair without a visual result is reported pending and counted in visualPending.
  EXPECT_EQ(result.at("pages").at(1).at("visual"), "pending");
  EXPECT_EQ(result.at("textPages").at(0).at("status"), "正文相同");
  EXPECT_EQ(result.at("visualPending"), 1);
}

// Two PDF versions read by the core: the right one inserts a page before the second.
struct HeldPageCommands : PageCommands {
  // Draws one page per text, has the core read the PDF as a version for the held-pages window,
  // keeps the returned record in records and returns its id, so records[i] is the i-th version
  // read.
  std::string read(const std::vector<std::string>& texts) {
    std::vector<std::function<void(cairo_t*)>> pages;
    for (const auto& text : texts)
      pages.emplace_back([text](cairo_t* cr) { pdf::testing::showText(cr, 72, 100, text); });
    const auto bytes = pdf::testing::drawPdf(pages);
    auto reply =
        call("read_version_bytes", {{"name", "doc.pdf"},
                                    {"bytes", Json(std::vector<int>(bytes.begin(), bytes.end()))},
                                    {"$window", "held-pages"}});
    EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error());
    const Json record = json(reply);
    records.push_back(record);
    return record.at("id").get<std::string>();
  }
  // Releases what the window holds so held versions do not carry over into the next test.
  void TearDown() override { releaseWindowDocuments("held-pages"); }
  std::vector<Json> records;
};

TEST_F(HeldPageCommands, HeldVersionsAnswerAsTheirPageLists) {
  const std::string left = read({"Cover page", "Chapter two"});
  const std::string right = read({"Cover page", "Inserted page", "Chapter two"});
  const Json heldLeft = {{"id", left}, {"heldPages", true}};
  const Json heldRight = {{"id", right}, {"heldPages", true}};

  // The same two versions compared by id and by their full records must give identical replies.
  auto byId = call("compare_pages", {{"left", heldLeft}, {"right", heldRight}});
  auto byList = call("compare_pages", {{"left", records[0]}, {"right", records[1]}});
  ASSERT_TRUE(byId.ok()) << byId.error();
  ASSERT_TRUE(byList.ok()) << byList.error();
  EXPECT_EQ(json(byId), json(byList));
  const Json pages = json(byId).at("pages");
  ASSERT_EQ(pages.size(), 3u);
  // The inserted page has no left partner and comes back added, its record exactly as read.
  EXPECT_EQ(pages.at(1).at("status"), "新增页");
  EXPECT_EQ(pages.at(1).at("after"), records[1].at("pages").at(1));

  // Sides may mix: one held, one given.
  auto mixed = call("pair_pages",
                    {{"left", heldLeft}, {"right", records[1].at("pages")}, {"family", "pdf"}});
  ASSERT_TRUE(mixed.ok()) << mixed.error();
  EXPECT_EQ(json(mixed).size(), 3u);
  // The inserted page shows as right 1 with left null.
  EXPECT_EQ(json(mixed).at(1),
            Json::parse(R"({"left":null,"right":1,"kind":"added","moved":false})"));

  // A released version is refused by its code; the caller then sends the pages.
  ASSERT_TRUE(call("release_versions", {{"ids", {left}}}).ok());
  // Releasing only the left version is enough for both commands to refuse, since the left side is
  // read first.
  for (const char* command : {"compare_pages", "pair_pages"}) {
    SCOPED_TRACE(command);
    Json args = {{"left", heldLeft}, {"right", heldRight}};
    // pair_pages needs a family argument; compare_pages takes each side's family from the version.
    if (std::string(command) == "pair_pages") args["family"] = "pdf";
    auto refused = call(command, args);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.errorCode(), kLinesNotHeldCode);
  }
}

TEST_F(HeldPageCommands, APageReadAgainReplacesTheHeldOne) {
  const std::string left = read({"Cover page", "Chapter two"});
  const std::string right = read({"Cover page", "Chapter two"});
  const Json sides = {{"left", {{"id", left}, {"heldPages", true}}},
                      {"right", {{"id", right}, {"heldPages", true}}}};
  // A copy of the right version's second page with changed lines and a recognition state, as a
  // re-read would give.
  Json reread = records[1].at("pages").at(1);
  reread["lines"] = {"Chapter two", "Recognised line"};
  reread["ocr"] = "recognized";
  auto replaced = call("replace_held_page", {{"id", right}, {"index", 1}, {"page", reread}});
  ASSERT_TRUE(replaced.ok()) << replaced.error();
  auto compared = call("compare_pages", sides);
  ASSERT_TRUE(compared.ok()) << compared.error();
  // The comparison by id now sees the replaced page exactly as sent and reports its text changed
  // against the left.
  EXPECT_EQ(json(compared).at("pages").at(1).at("after"), reread);
  EXPECT_EQ(json(compared).at("pages").at(1).at("status"), "正文修改");

  // The right version has pages 0 and 1, so index 2 is refused on the index argument.
  auto outside = call("replace_held_page", {{"id", right}, {"index", 2}, {"page", reread}});
  ASSERT_FALSE(outside.ok());
  EXPECT_EQ(outside.error(),
            "invalid args `index` for command `replace_held_page`: the version has no page 2");
  ASSERT_TRUE(call("release_versions", {{"ids", {right}}}).ok());
  // Index 0 exists, but the released version is refused with the lines-not-held code first.
  auto released = call("replace_held_page", {{"id", right}, {"index", 0}, {"page", reread}});
  ASSERT_FALSE(released.ok());
  EXPECT_EQ(released.errorCode(), kLinesNotHeldCode);
}

TEST_F(HeldPageCommands, AHeldVersionWithoutPagesGivesNoPagePairs) {
  // The text file read next is held without pages.
  const std::string pdf = read({"Only page"});
  auto text = call("read_version_bytes", {{"name", "a.txt"},
                                          {"bytes", Json(std::vector<int>{'h', 'i', '\n'})},
                                          {"$window", "held-pages"}});
  ASSERT_TRUE(text.ok()) << text.error();
  const Json held = {{"id", json(text).at("id")}, {"heldPages", true}};
  auto compared =
      call("compare_pages", {{"left", {{"id", pdf}, {"heldPages", true}}}, {"right", held}});
  ASSERT_TRUE(compared.ok()) << compared.error();
  // A held version without pages yields an empty page list in compare_pages rather than a refusal.
  EXPECT_EQ(json(compared).at("pages"), Json::array());
  auto paired = call("pair_pages", {{"left", held}, {"right", held}, {"family", "pdf"}});
  ASSERT_FALSE(paired.ok());
  // pair_pages needs a page list, so the same side is refused at the place of its id member.
  EXPECT_EQ(paired.error(),
            "invalid args `left` for command `pair_pages`: left.id: the version has no pages");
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
  // Each case checks the whole message: command, argument, and the path inside it down to the
  // failing element.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = call(c.command, c.args);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.message);
  }
}

}  // namespace
}  // namespace quillo::dispatch
