/*
 * Runs engine commands straight from the built command table, without a dispatcher or executor.
 * The fixture finds the command, applies the same argument check the dispatcher makes, and runs
 * the body on a copy of the arguments. The tests pin down how absent sides, the compact form of
 * aligned versions and nested refusals are answered, down to the refusal's path such as
 * "left.headings.0" or "pairDiff.rows[1].mergedSegs[1]".
 */
#include <gtest/gtest.h>

#include "dispatch/commands.h"

namespace quillo::dispatch {
namespace {

class EngineCommands : public ::testing::Test {
 protected:
  EngineCommands() : table_(buildCommandTable({})) {}
  Reply call(const std::string& name, const Json& args) {
    const Command* command = table_.find(name);
    EXPECT_NE(command, nullptr);
    // A refused argument check comes back as a failure with the same wording the dispatcher gives.
    if (auto refusal = checkArguments(*command, args)) return fail(*refusal);
    // Bodies may move strings out of their arguments, so each run gets its own copy and the
    // caller's args stay intact.
    Json owned = args;
    return command->run(owned);
  }
  static Json json(const Reply& reply) {
    EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error());
    // A failed reply becomes a null Json after the expectation above has reported it.
    return reply.ok() ? std::get<Json>(reply.value()) : Json();
  }
  static std::string error(const Reply& reply) { return reply.ok() ? "<ok>" : reply.error(); }
  CommandTable table_;
};

// A page present in one version only has no record on the other side: an absent side is taken
// as a null one (not refused), and out of page mode it reads as an empty side (every line added
// or deleted).
TEST_F(EngineCommands, RedlineBlocksWithOneSideAbsentAnswerAsForANullSide) {
  const Json present = {{"lines", {"# 标题", "正文"}}, {"headings", {{"0", 1}}}};
  for (const bool pageMode : {false, true}) {
    for (const char* absent : {"left", "right"}) {
      SCOPED_TRACE(std::string(absent) + (pageMode ? " absent, page mode" : " absent"));
      const char* other = std::string(absent) == "left" ? "right" : "left";
      // Only the other side is set; the absent side's key is missing altogether.
      const Json oneSided = {{"key", "p1"}, {other, present}, {"pageMode", pageMode}};
      Json withNull = oneSided;
      withNull[absent] = nullptr;
      const Json answer = json(call("build_redline_blocks", oneSided));
      EXPECT_EQ(answer, json(call("build_redline_blocks", withNull)));
      ASSERT_EQ(answer["blocks"].size(), 2U);
      EXPECT_EQ(answer["blocks"][0]["level"], 1);
      // Out of page mode, a side with no lines must answer the same as a missing one.
      if (!pageMode) {
        Json withEmpty = oneSided;
        withEmpty[absent] = {{"lines", Json::array()}};
        EXPECT_EQ(answer, json(call("build_redline_blocks", withEmpty)));
      }
    }
  }
}

// `compact: true` answers unchanged runs as [leftIdx, rightIdx, count]; without it (absent,
// null or false) every row is spelled out as before. The blocks are the same either way.
TEST_F(EngineCommands, AlignVersionsAnswersUnchangedRunsAsRangesOnlyWhenAskedForCompact) {
  const Json sides = {{"left", {{"id", "L"}, {"lines", {"a", "b", "c", "d"}}}},
                      {"right", {{"id", "R"}, {"lines", {"a", "b", "C", "d"}}}}};
  auto answer = [&](const Json& compact) {
    Json args = sides;
    // A discarded Json marks "leave compact out", so one helper covers absent, null, false and
    // true.
    if (!compact.is_discarded()) args["compact"] = compact;
    const Reply reply = call("align_versions", args);
    EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error());
    // answerJson turns the reply's value, which may be JsonText, into a Json value for comparing.
    return reply.ok() ? answerJson(reply.value()) : Json();
  };
  const Json full = answer(Json(Json::value_t::discarded));
  ASSERT_EQ(full["rows"].size(), 4U);
  EXPECT_EQ(answer(nullptr), full);
  EXPECT_EQ(answer(false), full);
  const Json compact = answer(true);
  // With a,b,c,d against a,b,C,d, rows 0 and 1 become [0,0,2], the changed row stays spelled out
  // as in the full form, and row 3 becomes [3,3,1].
  EXPECT_EQ(compact["rows"], Json::parse(R"([[0,0,2],)" + full["rows"][2].dump() + R"(,[3,3,1]])"));
  EXPECT_EQ(compact["changes"], full["changes"]);
  // A non-boolean compact is still refused by the argument check and never reaches the body.
  EXPECT_EQ(
      error(call("align_versions",
                 Json{{"left", sides["left"]}, {"right", sides["right"]}, {"compact", "yes"}})),
      "invalid args `compact` for command `align_versions`: invalid type: string \"yes\", "
      "expected a boolean");
}

TEST_F(EngineCommands, NestedNumbersAndTextsOfTheWrongTypeAreRefusedByName) {
  const struct {
    const char* reason;
    const char* command;
    Json args;
    const char* message;
  } cases[] = {
      {"a heading level with a fraction",
       "build_redline_blocks",
       {{"key", "k"},
        {"left", {{"lines", {"a"}}, {"headings", {{"0", 1.5}}}}},
        {"pageMode", false}},
       "invalid args `left` for command `build_redline_blocks`: left.headings.0: invalid type: "
       "floating point `1.5`, expected an integer"},
      {"a paragraph number given as text",
       "build_redline_blocks",
       {{"key", "k"},
        {"right", {{"lines", {"a"}}, {"paragraphs", {{"0", "3"}}}}},
        {"pageMode", false}},
       "invalid args `right` for command `build_redline_blocks`: right.paragraphs.0: invalid type: "
       "string \"3\", expected an integer"},
      {"a recognition state that is not text",
       "build_redline_blocks",
       {{"key", "k"}, {"left", {{"lines", {"a"}}, {"ocr", 1}}}, {"pageMode", true}},
       "invalid args `left` for command `build_redline_blocks`: left.ocr: invalid type: "
       "integer `1`, expected a string"},
      {"an overview row index with a fraction",
       "find_pair_change",
       {{"row", {{"type", "line"}, {"baseLineIdx", 0.5}}},
        {"versionId", "B"},
        {"pairDiff", {{"rows", Json::array()}}}},
       "invalid args `row` for command `find_pair_change`: row.baseLineIdx: invalid type: "
       "floating point `0.5`, expected an integer"},
      {"a line index key that is not a number",
       "build_redline_blocks",
       {{"key", "k"}, {"left", {{"headings", {{"x1", 1}}}}}, {"pageMode", false}},
       "invalid args `left` for command `build_redline_blocks`: left.headings.x1: key `x1` is not "
       "a line index"},
      {"a segment deep in the pair diff",
       "find_pair_change",
       {{"row", {{"type", "line"}, {"baseLineIdx", 0}}},
        {"versionId", "B"},
        {"pairDiff",
         {{"rows",
           {{{"kind", "s"}, {"leftIdx", 0}},
            {{"kind", "m"}, {"mergedSegs", {{{"type", "e"}, {"text", "a"}}, {{"type", "x"}}}}}}}}}},
       "invalid args `pairDiff` for command `find_pair_change`: pairDiff.rows[1].mergedSegs[1]: "
       "unknown segment type `x`"},
      {"a negative row index",
       "find_pair_change",
       {{"row", {{"type", "line"}, {"baseLineIdx", 0}}},
        {"versionId", "B"},
        {"pairDiff", {{"rows", {{{"kind", "s"}, {"leftIdx", -1}}}}}}},
       "invalid args `pairDiff` for command `find_pair_change`: pairDiff.rows[0].leftIdx: invalid "
       "type: integer `-1`, expected u64"},
      {"an optional flag of the wrong type is refused, not ignored",
       "align_versions",
       {{"left", {{"id", "L"}, {"lines", {"a"}}, {"heldLines", "yes"}}},
        {"right", {{"id", "R"}, {"lines", {"a"}}}}},
       "invalid args `left` for command `align_versions`: left.heldLines: invalid type: string "
       "\"yes\", expected a boolean"},
      {"an option of the wrong type",
       "diff_inline",
       {{"left", "a"}, {"right", "b"}, {"options", {{"ignoreCase", 1}}}},
       "invalid args `options` for command `diff_inline`: options.ignoreCase: invalid type: "
       "integer `1`, expected a boolean"},
      {"a line that is not text",
       "align_versions",
       {{"left", {{"id", "L"}, {"lines", {"a", 2}}}}, {"right", {{"id", "R"}, {"lines", {"a"}}}}},
       "invalid args `left` for command `align_versions`: left.lines[1]: invalid type: integer "
       "`2`, expected a string"},
      {"the second version without an id",
       "build_overview",
       {{"versions", {{{"id", "A"}, {"lines", {"a"}}}, {{"lines", {"a"}}}}}, {"baseId", "A"}},
       "invalid args `versions` for command `build_overview`: versions[1]: missing field `id`"},
  };
  // Each message names the argument, then the path inside it, with dots for object fields and [i]
  // for array elements, and then the reason.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(error(call(c.command, c.args)), c.message);
  }
}

}  // namespace
}  // namespace quillo::dispatch
