/*
 * Tests the report readers and writers. It checks how reportInputFromJson picks the item source
 * and the report versions from a workspace comparison, and how it refuses bad input with the
 * argument path. It also checks the record form's round trip through reportToJson and
 * reportFromJson, and the refusals of the mark and item readers. The fixture builders return a
 * fresh Json on each call, so each case can change its own copy without touching the others. Error
 * texts are compared whole, so any change to a reader's message must be made here too.
 */
#include "core/report/report_json.h"

#include <gtest/gtest.h>

namespace quillo::report {
namespace {

// Builds `count` versions with ids A, B, C in that order; `count` must be at most 3, the size of
// `ids`.
Json versions(int count) {
  Json list = Json::array();
  const char* ids[] = {"A", "B", "C"};
  for (int i = 0; i < count; ++i) {
    list.push_back({{"id", ids[i]},
                    {"name", std::string(ids[i]) + ".md"},
                    {"formatLabel", "Markdown"},
                    {"sizeBytes", 10},
                    {"family", "text"}});
  }
  return list;
}

// Carries fields the reader does not use (rows, index, changeTag) next to the ones it needs, so
// the unknown-field rule is exercised too.
Json pairDiff() {
  return {{"rows", Json::array()},
          {"changes",
           {{{"index", 0},
             {"sig", R"(["C","A",0,0])"},
             {"lineLabel", "第 1 行"},
             {"leftText", "x"},
             {"rightText", "y"},
             {"changeTag", "rewrite"}}}}};
}

// One changed line row against base A whose single group names B and C, so the group's ids resolve
// only when all three versions are present.
Json overview() {
  return {{"baseId", "A"},
          {"rows",
           {{{"key", R"(["A","B","C"]:line:0)"},
             {"type", "line"},
             {"baseLineIdx", 0},
             {"baseText", "x"},
             {"changed", true},
             {"groups", {{{"kind", "m"}, {"versionIds", {"B", "C"}}, {"text", "y"}}}}}}}};
}

TEST(ReportInputFromJson, PicksTheSourceAndTheReportVersions) {
  // Overview mode with an overview: every version and the overview rows.
  Json ov = {{"versions", versions(3)},
             {"currentMode", "ov"},
             {"overview", overview()},
             {"pairDiff", pairDiff()}};
  // Empty marks and a fixed date, since only the source and the versions are checked here.
  auto input = reportInputFromJson(ov, {}, "now");
  ASSERT_TRUE(input) << input.error();
  EXPECT_EQ(input->viewLabel, "总览");
  EXPECT_EQ(input->versions.size(), 3u);
  // In mode ov the overview wins even though a pair diff is also given.
  EXPECT_TRUE(std::holds_alternative<OverviewSource>(input->source));

  // Another mode: the pair diff, left and right resolved by id (C on the left, A on the right).
  Json split = ov;
  // The copy keeps its overview field, so this checks that a mode other than ov ignores it and
  // reads the pair diff.
  split["currentMode"] = "split";
  split["leftId"] = "C";
  split["rightId"] = "A";
  input = reportInputFromJson(split, {}, "now");
  ASSERT_TRUE(input) << input.error();
  // Outside overview mode only two versions are reported, in left-then-right order rather than
  // list order, so C comes before A.
  ASSERT_EQ(input->versions.size(), 2u);
  EXPECT_EQ(input->versions[0].id, "C");
  EXPECT_EQ(input->versions[1].id, "A");
  ASSERT_TRUE(std::holds_alternative<PairChanges>(input->source));
  EXPECT_EQ(std::get<PairChanges>(input->source).changes.size(), 1u);

  // Unknown ids fall back to the first and second version; no pair diff means no items.
  Json pictures = {{"versions", versions(2)},
                   {"currentMode", "curtain"},
                   {"leftId", "Z"},
                   {"pairDiff", nullptr}};
  // leftId Z is unknown and rightId is absent, so the sides fall back to A and B; a null pairDiff
  // reads as zero changes, not as a refusal.
  input = reportInputFromJson(pictures, {}, "now");
  ASSERT_TRUE(input) << input.error();
  EXPECT_EQ(input->viewLabel, "卷帘");
  EXPECT_EQ(input->versions[0].id, "A");
  EXPECT_EQ(input->versions[1].id, "B");
  EXPECT_TRUE(std::get<PairChanges>(input->source).changes.empty());
}

TEST(ReportInputFromJson, RefusesWhatItCannotReadWithItsPlace) {
  // Builds a fresh valid comparison for each case, so each spoil starts from the same good state.
  const auto base = [] {
    return Json{{"versions", versions(3)}, {"currentMode", "ov"}, {"overview", overview()}};
  };
  const struct {
    const char* reason;
    // Makes the one change that breaks the comparison; `expected` is the full error text, place
    // path included.
    std::function<void(Json&)> spoil;
    std::string expected;
  } cases[] = {
      {"one version", [](Json& c) { c["versions"] = versions(1); },
       "versions: a comparison needs at least two versions"},
      {"a version without a name", [](Json& c) { c["versions"][1].erase("name"); },
       "versions[1]: missing field `name`"},
      {"a negative size", [](Json& c) { c["versions"][0]["sizeBytes"] = -1; },
       "versions[0].sizeBytes: invalid type: integer `-1`, expected u64"},
      {"unknown mode", [](Json& c) { c["currentMode"] = "grid"; },
       "currentMode: unknown view mode \"grid\""},
      {"group naming a version outside the comparison",
       [](Json& c) { c["overview"]["rows"][0]["groups"][0]["versionIds"][1] = "Q"; },
       "overview.rows[0].groups[0].versionIds[1]: no version has the id \"Q\""},
      {"unknown row type", [](Json& c) { c["overview"]["rows"][0]["type"] = "cell"; },
       "overview.rows[0].type: unknown row type \"cell\", expected \"line\" or \"insert\""},
      {"inverted insert range",
       [](Json& c) {
         // Maps version B to a range whose start 4 lies past its end 2.
         c["overview"]["rows"][0]["insertRanges"] = {{"B", {{"start", 4}, {"end", 2}}}};
       },
       "overview.rows[0].insertRanges.B: invalid line range"},
      {"a change block with a numeric sig",
       [](Json& c) {
         // Split mode makes the pair diff the source, so its sig is the field that gets read.
         c["currentMode"] = "split";
         c["pairDiff"] = pairDiff();
         c["pairDiff"]["changes"][0]["sig"] = 3;
       },
       "pairDiff.changes[0].sig: invalid type: integer `3`, expected a string"},
      {"a page pair's visual check of an unknown state",
       [](Json& c) {
         // Mode original with family pdf routes to the page comparison, so its visual field is
         // checked.
         c["currentMode"] = "original";
         c["activeFamily"] = "pdf";
         c["pageComparison"] = {
             {"changes",
              {{{"key", "k"}, {"location", "l"}, {"status", "s"}, {"visual", "maybe"}}}}};
       },
       "pageComparison.changes[0].visual: expected \"pending\", \"failed\" or statistics, got "
       "`maybe`"},
      {"a page whose lines are not texts",
       [](Json& c) {
         // The body mode with the presentation family also routes to the page comparison, where
         // each line must be a string.
         c["currentMode"] = "body";
         c["activeFamily"] = "presentation";
         c["pageComparison"] = {
             {"changes",
              {{{"key", "k"}, {"location", "l"}, {"status", "s"}, {"after", {{"lines", {1}}}}}}}};
       },
       "pageComparison.changes[0].after.lines[0]: invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    Json comparison = base();
    c.spoil(comparison);
    const auto input = reportInputFromJson(comparison, {}, "now");
    // Each spoiled comparison must be refused, with exactly the expected message.
    ASSERT_FALSE(input);
    EXPECT_EQ(input.error(), c.expected);
  }
}

TEST(ReportJson, RoundTripsTheRecordForm) {
  Report r;
  r.title = "T";
  r.date = "D";
  r.view = "并排";
  r.files = {"f"};
  // The second item has neither a mark nor a note; the expected text shows the mark written as
  // null and the note left out entirely.
  r.items = {{"k", "loc", "b", "a", Mark::Doubt, false, "note"},
             {"s", "Sheet1 · 新增工作表", "", "Sheet1", std::nullopt, true, std::nullopt}};
  r.disagreement = "分歧";
  const Json json = reportToJson(r);
  EXPECT_EQ(
      dumpCompact(json),
      R"({"title":"T","date":"D","view":"并排","files":["f"],"items":[)"
      R"({"key":"k","location":"loc","before":"b","after":"a","mark":"doubt","structural":false,"note":"note"},)"
      R"({"key":"s","location":"Sheet1 · 新增工作表","before":"","after":"Sheet1","mark":null,"structural":true}],)"
      R"("disagreement":"分歧"})");
  const auto back = reportFromJson(json);
  ASSERT_TRUE(back) << back.error();
  // Comparing the re-serialised text shows that reading loses nothing, including the absent note
  // and the null mark.
  EXPECT_EQ(dumpCompact(reportToJson(back.value())), dumpCompact(json));
}

TEST(ReportJson, ReadersRefuseBadMarksAndMissingFields) {
  const struct {
    const char* reason;
    // Each result is computed when the array is built; the loop only inspects it.
    Result<Report> result;
    std::string expected;
  } cases[] = {
      {"unknown mark", reportFromJson(Json::parse(R"({"title":"t","date":"d","view":"v","files":[],
          "items":[{"key":"k","location":"l","before":"","after":"","mark":"yes"}]})")),
       "items[0].mark: unknown mark \"yes\", expected \"ok\" or \"doubt\""},
      {"missing files",
       reportFromJson(Json::parse(R"({"title":"t","date":"d","view":"v","items":[]})")),
       "missing field `files`"},
      {"not a map", reportFromJson(Json::array()), "invalid type: sequence, expected a map"},
  };
  // With `place` left empty, top-level errors carry no prefix, so the missing-files message starts
  // at the field itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    ASSERT_FALSE(c.result);
    EXPECT_EQ(c.result.error(), c.expected);
  }
  // b is null and so reads as no mark; only c is refused, and the error names key c as its place.
  const auto marks = marksFromJson(Json::parse(R"({"a":"ok","b":null,"c":"maybe"})"));
  ASSERT_FALSE(marks);
  EXPECT_EQ(marks.error(), "c: unknown mark \"maybe\", expected \"ok\" or \"doubt\"");

  // Counting needs keys only; a structural item's mark is dropped on reading.
  const auto items = itemsFromJson(Json::parse(R"([{"key":"a","mark":"ok","structural":true}])"));
  ASSERT_TRUE(items) << items.error();
  // Because the item is structural, its ok mark is dropped on reading.
  EXPECT_FALSE(items.value()[0].mark.has_value());
}

}  // namespace
}  // namespace quillo::report
