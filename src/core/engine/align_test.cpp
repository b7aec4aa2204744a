/*
 * Tests alignVersions end to end. A table of small cases pins the exact rows and blocks, two cases
 * pin the pairing cutoff from either side, one case checks the inline segments and block texts,
 * and a seeded random sweep checks that the rows cover both sides in order. renderRows and
 * renderBlocks flatten a PairDiff into one string, so a whole diff is compared in one assertion.
 * expandCompact turns the compact answer back into full rows, so both forms of pairDiffText can be
 * checked against dumpCompact(toJson(diff)).
 */
#include "core/engine/align.h"

#include <gtest/gtest.h>

#include <random>

#include "core/engine/engine_json.h"
#include "core/util/json_parse.h"

namespace quillo::engine {
namespace {

// Rows as "s(0,0) a(-,1)…", blocks as "kind|label|tag|removed|added|sig|rows"; "∅" marks an
// absent snippet.
std::string renderRows(const PairDiff& diff) {
  std::string out;
  auto idx = [](const std::optional<std::size_t>& i) { return i ? std::to_string(*i) : "-"; };
  for (const auto& r : diff.rows) {
    // The space goes only between rows, so a diff with no rows renders as "", which the
    // two-empty-sides case expects.
    out += std::string(out.empty() ? "" : " ") + r.kind + "(" + idx(r.leftIdx) + "," +
           idx(r.rightIdx) + ")";
  }
  return out;
}

// The full row list of a compact pair diff answer: each [leftIdx, rightIdx, count] run becomes
// its "s" rows again.
Json expandCompact(Json compact) {
  Json rows = Json::array();
  for (auto& item : compact["rows"]) {
    // Any item that is not an array is a full row object and is kept as it stands; only arrays are
    // unchanged runs.
    if (!item.is_array()) {
      rows.push_back(std::move(item));
      continue;
    }
    const auto left = item[0].get<std::size_t>(), right = item[1].get<std::size_t>();
    // A zero count would drop out of the expansion without a trace, so each run must cover at
    // least one row.
    EXPECT_GT(item[2].get<std::size_t>(), 0U);
    for (std::size_t k = 0; k < item[2].get<std::size_t>(); ++k) {
      // The keys go in the same order as the writer uses for a row with no inline diff (kind,
      // leftIdx, rightIdx, changeIdx). This lets the expanded answer be compared with the full one
      // byte for byte.
      rows.push_back(Json{
          {"kind", "s"}, {"leftIdx", left + k}, {"rightIdx", right + k}, {"changeIdx", nullptr}});
    }
  }
  compact["rows"] = std::move(rows);
  return compact;
}

// Fields are joined by "|", blocks by " ; " and row positions by ",". An absent snippet prints as
// "∅", so it stays distinct from an empty snippet such as the removed text "" in the first-fit
// case.
std::string renderBlocks(const PairDiff& diff) {
  std::string out;
  for (const auto& b : diff.changes) {
    std::string rows;
    for (auto r : b.rows) rows += (rows.empty() ? "" : ",") + std::to_string(r);
    out += std::string(out.empty() ? "" : " ; ") + b.kind + "|" + b.lineLabel + "|" + b.changeTag +
           "|" + b.removedSnippet.value_or("∅") + "|" + b.addedSnippet.value_or("∅") + "|" + b.sig +
           "|" + rows;
  }
  return out;
}

// One table case. `why` labels a failure through SCOPED_TRACE. `rows` and `blocks` are the
// expected renderings. The first field of `options` is ignoreSpace, which the refill cases set to
// true.
struct Case {
  const char* why;
  std::vector<std::string> left;
  std::vector<std::string> right;
  CompareOptions options;
  const char* rows;
  const char* blocks;
};

TEST(AlignVersions, RowsAndBlocks) {
  const Case cases[] = {
      {"pairs a one-to-one run and tags an edit",
       {"甲方应在十日内付款"},
       {"乙方应于十日内付款"},
       {},
       "m(0,0)",
       R"(m|第 1 行|edit|甲方应在|乙方应于|["L","R",0,0]|0)"},
      {"added lines form one block",
       {"a", "b"},
       {"a", "x", "y", "b"},
       {},
       "s(0,0) a(-,1) a(-,2) s(1,3)",
       "a|第 2–3 行|edit|∅|x\ny|[\"L\",\"R\",null,1]|1,2"},
      {"deleted heading",
       {"## 标题", "正文"},
       {"正文"},
       {},
       "d(0,-) s(1,0)",
       R"(d|原第 1 行|edit|## 标题|∅|["L","R",0,null]|0)"},
      {"whitespace-only change",
       {"a b"},
       {"a  b"},
       {},
       "m(0,0)",
       R"(m|第 1 行|whitespace|1 个空格|2 个空格|["L","R",0,0]|0)"},
      {"punctuation-only change",
       {"你好，世界"},
       {"你好。世界"},
       {},
       "m(0,0)",
       R"(m|第 1 行|punct|，|。|["L","R",0,0]|0)"},
      {"nothing alike still pairs one-to-one",
       {"abc"},
       {"xyz"},
       {},
       "m(0,0)",
       R"(m|第 1 行|rewrite|abc|xyz|["L","R",0,0]|0)"},
      {"no pair reaches the threshold",
       {"one", "two", "keep"},
       {"uno", "dos", "keep"},
       {},
       "d(0,-) d(1,-) a(-,0) a(-,1) s(2,2)",
       "d|原第 1–2 行|edit|one\ntwo|∅|[\"L\",\"R\",0,null]|0,1 ; "
       "a|第 1–2 行|edit|∅|uno\ndos|[\"L\",\"R\",null,0]|2,3"},
      {"first fit with whitespace tokens",
       {"alpha beta gamma", "delta epsilon", "keep"},
       {"new line here", "alpha beta gamma delta", "delta epsilon zeta", "keep"},
       {},
       "m(0,0) a(-,1) m(1,2) s(2,3)",
       R"(m|第 1 行|rewrite|alpha beta gamma|new line here|["L","R",0,0]|0 ; )"
       R"(a|第 2 行|edit|∅|alpha beta gamma delta|["L","R",null,1]|1 ; )"
       R"(m|第 3 行|edit|| zeta|["L","R",1,2]|2)"},
      {"ignoreSpace keeps a block open across a blank line",
       {"x", "", "y"},
       {},
       {true, false},
       "d(0,-) s(1,-) d(2,-)",
       "d|原第 1–3 行|edit|x\ny|∅|[\"L\",\"R\",0,null]|0,2"},
      {"ignoreSpace refills blank lines",
       {"a", "", "b", "c"},
       {"a", "b", "", "", "C"},
       {true, false},
       "s(0,0) s(1,-) s(2,1) s(-,2) s(-,3) m(3,4)",
       R"(m|第 5 行|rewrite|c|C|["L","R",3,4]|5)"},
      {"ignoreCase: blank lines become blocks",
       {"a", "", "b", "c"},
       {"a", "b", "", "", "C"},
       {false, true},
       "s(0,0) d(1,-) s(2,1) a(-,2) a(-,3) s(3,4)",
       "d|原第 2 行|whitespace|空行|∅|[\"L\",\"R\",1,null]|1 ; "
       "a|第 3–4 行|whitespace|∅|空行\n空行|[\"L\",\"R\",null,2]|3,4"},
      {"blank line not counted in the label",
       {"第一条", "", "- 列表项", "1. 编号项"},
       {"第一条"},
       {},
       "s(0,0) d(1,-) d(2,-) d(3,-)",
       "d|原第 3–4 行|edit|空行\n- 列表项|∅|[\"L\",\"R\",1,null]|1,2,3"},
      {"spaces against tabs",
       {"  "},
       {"\t\t"},
       {},
       "d(0,-) a(-,0)",
       "d|原第 1 行|whitespace|2 个空格|∅|[\"L\",\"R\",0,null]|0 ; "
       "a|第 1 行|whitespace|∅|2 个制表符|[\"L\",\"R\",null,0]|1"},
      {"moves are not recognised",
       {"甲", "乙", "丙"},
       {"乙", "丙", "甲"},
       {},
       "d(0,-) s(1,0) s(2,1) a(-,2)",
       "d|原第 1 行|edit|甲|∅|[\"L\",\"R\",0,null]|0 ; a|第 3 行|edit|∅|甲|[\"L\",\"R\",null,2]|3"},
      {"two empty sides", {}, {}, {}, "", ""},
      {"punctuation-only added line",
       {"a"},
       {"a", " ——！ "},
       {},
       "s(0,0) a(-,1)",
       "a|第 2 行|punct|∅| ——！ |[\"L\",\"R\",null,1]|1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The sides are named "L" and "R", and these ids open every expected sig.
    const auto diff = alignVersions({"L", c.left}, {"R", c.right}, c.options);
    EXPECT_EQ(renderRows(diff), c.rows);
    // Checks that the direct text writer and the JSON tree agree on every table case, not only on
    // the random ones.
    EXPECT_EQ(renderBlocks(diff), c.blocks);
    // The answer written straight as text is the record's own dump.
    EXPECT_EQ(pairDiffText(diff), dumpCompact(toJson(diff)));
  }
}

// The pairing threshold (0.35) pinned from both sides: in a run of one deleted and two added
// lines, a third of the tokens in common (0.33) stays apart, two fifths (0.40) pair.
TEST(AlignVersions, PairingThresholdHoldsFromBothSides) {
  const struct {
    const char* why;
    std::vector<std::string> left, right;
    const char* rows;
  } cases[] = {
      {"just below the threshold stays apart",
       {"甲乙丙", "keep"},
       {"甲丁戊", "子丑寅", "keep"},
       "d(0,-) a(-,0) a(-,1) s(1,2)"},
      {"just above the threshold pairs",
       {"甲乙丙丁戊", "keep"},
       {"甲乙己庚辛", "子丑寅", "keep"},
       "m(0,0) a(-,1) s(1,2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Runs with default options, so only the token overlap decides between m and d/a rows.
    EXPECT_EQ(renderRows(alignVersions({"L", c.left}, {"R", c.right})), c.rows);
  }
}

TEST(AlignVersions, ModifiedRowCarriesInlineSegmentsAndTexts) {
  // The same pair as the first table case, here checked down to its inline segments.
  const auto diff = alignVersions({"L", {"甲方应在十日内付款"}}, {"R", {"乙方应于十日内付款"}});
  const Json row = toJson(diff.rows.at(0));
  // mergedSegs interleaves the two sides: at each difference a "d" segment comes before its "a"
  // segment, and shared text appears once as "e".
  EXPECT_EQ(
      dumpCompact(row["mergedSegs"]),
      R"([{"type":"d","text":"甲"},{"type":"a","text":"乙"},{"type":"e","text":"方应"},)"
      R"({"type":"d","text":"在"},{"type":"a","text":"于"},{"type":"e","text":"十日内付款"}])");
  EXPECT_EQ(row["changeIdx"], 0);

  // Two lines added between unchanged ones form one "a" block of two rows.
  const auto added = alignVersions({"L", {"a", "b"}}, {"R", {"a", "x", "y", "b"}});
  // The block rows have no left indices, so only the newline between the two rows reaches
  // leftText.
  EXPECT_EQ(added.changes.at(0).leftText, "\n");
  EXPECT_EQ(added.changes.at(0).rightText, "x\ny");
  const Json sRow = toJson(added.rows.at(0));
  EXPECT_TRUE(sRow["changeIdx"].is_null());
  // An unchanged row has no inline diff, so its JSON has no segment keys at all, not even empty
  // lists.
  EXPECT_FALSE(sRow.contains("segsA"));
}

// Every left and right line is shown once and in order, and the rows replay the right side:
// "s" and "m" rows pair lines, "d" rows drop left lines, "a" rows bring right lines in.
TEST(AlignVersions, RowsCoverBothSidesInOrder) {
  // The seed is fixed so a failing round repeats exactly. The round number in each message points
  // to it.
  std::mt19937 rng(99);
  // The pool includes an empty line, a lone space, a case variant, quote, backslash and tab for
  // JSON escaping, and multibyte text with an inner space.
  const char* words[] = {"a", "b", "c", "", " ", "A", "a b", "b c d", "x", "\"q\\\t", "织 痕"};
  for (int round = 0; round < 400; ++round) {
    Side l{"L", {}}, r{"R", {}};
    // Each side gets 0 to 11 lines, so empty sides and one-sided diffs come up often.
    for (std::size_t i = rng() % 12; i > 0; --i) l.lines.push_back(words[rng() % 11]);
    for (std::size_t i = rng() % 12; i > 0; --i) r.lines.push_back(words[rng() % 11]);
    // Both option flags are drawn at random, so every combination is covered.
    const CompareOptions options{rng() % 2 == 0, rng() % 2 == 0};
    const auto diff = alignVersions(l, r, options);
    std::size_t nextL = 0, nextR = 0;
    for (const auto& row : diff.rows) {
      // Each present index must be exactly the next unseen line of its side; a skip or a repeat
      // fails here.
      if (row.leftIdx) {
        ASSERT_EQ(*row.leftIdx, nextL++) << "round " << round;
      }
      if (row.rightIdx) {
        ASSERT_EQ(*row.rightIdx, nextR++) << "round " << round;
      }
      // changeIdx is set exactly on "d", "a" and "m" rows.
      ASSERT_EQ(row.changeIdx.has_value(), row.kind != 's');
      // Only "s" rows with both indices pair two lines, and those lines must compare equal after
      // normalization. Refilled blank lines carry only one index.
      if (row.kind == 's' && row.leftIdx && row.rightIdx) {
        ASSERT_EQ(normalizeForCompare(l.lines[*row.leftIdx], options),
                  normalizeForCompare(r.lines[*row.rightIdx], options));
      }
    }
    // After all rows, every line of both sides must have been shown.
    EXPECT_EQ(nextL, l.lines.size());
    EXPECT_EQ(nextR, r.lines.size());
    ASSERT_EQ(pairDiffText(diff), dumpCompact(toJson(diff))) << "round " << round;
    // The compact answer means the same rows.
    const auto compact = parseJson(pairDiffText(diff, true));
    ASSERT_TRUE(compact.ok());
    ASSERT_EQ(dumpCompact(expandCompact(*compact)), dumpCompact(toJson(diff))) << "round " << round;
  }
}

// Unchanged runs travel as one [leftIdx, rightIdx, count] each, broken by every change and by
// an unchanged row that lacks an index (a refilled blank line under ignoreSpace).
TEST(AlignVersions, CompactAnswerWritesUnchangedRunsAsRanges) {
  // The single change at index 2 splits the unchanged rows into [0,0,2] before it and [3,3,2]
  // after it.
  const auto edited =
      alignVersions({"L", {"a", "b", "c", "d", "e"}}, {"R", {"a", "b", "x", "d", "e"}});
  EXPECT_EQ(pairDiffText(edited, true),
            R"({"rows":[[0,0,2],{"kind":"m","leftIdx":2,"rightIdx":2,"changeIdx":0,)"
            R"("segsA":[{"type":"d","text":"c"}],"segsB":[{"type":"a","text":"x"}],)"
            R"("mergedSegs":[{"type":"d","text":"c"},{"type":"a","text":"x"}]},[3,3,2]],)"
            R"("changes":[{"index":0,"kind":"m","sig":"[\"L\",\"R\",2,2]","rows":[2],)"
            R"("leftText":"c","rightText":"x","changeTag":"rewrite","removedSnippet":"c",)"
            R"("addedSnippet":"x","lineLabel":"第 3 行"}]})");
  // Under ignoreSpace the blank left line returns as an "s" row with no right index. It cannot
  // join a range, so it is written as a full object between two one-row runs.
  const auto blanks =
      alignVersions({"L", {"a", "", "b"}}, {"R", {"a", "b"}}, CompareOptions{true, false});
  EXPECT_EQ(pairDiffText(blanks, true),
            R"({"rows":[[0,0,1],{"kind":"s","leftIdx":1,"rightIdx":null,"changeIdx":null},)"
            R"([2,1,1]],"changes":[]})");
  // Two empty sides give empty rows and changes arrays in the compact form too.
  EXPECT_EQ(pairDiffText(alignVersions({"L", {}}, {"R", {}}), true), R"({"rows":[],"changes":[]})");
}

}  // namespace
}  // namespace quillo::engine
