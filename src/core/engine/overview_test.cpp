/*
 * Checks buildOverview on four versions with A as base: row keys, statuses, groups, counters, and
 * the way back into a pair diff through findPairChange. It also checks the fallback base and that
 * identical versions give rows only for non-blank lines. Finally it checks buildRedlineBlocks for
 * missing page text and for paragraph grouping.
 */
#include "core/engine/overview.h"

#include <gtest/gtest.h>

#include "core/engine/redline.h"

namespace quillo::engine {
namespace {

std::vector<Side> sampleGroup() {
  return {
      {"A", {"# 标题", "第一段", "", "第二段", "结尾"}},
      {"B", {"# 标题", "第一段改", "", "第二段", "结尾"}},
      {"C", {"# 标题", "第一段改", "", "第二段", "新增行", "结尾"}},
      {"D", {"前言", "# 标题", "", "第二段", "新增行", "结尾"}},
  };
}

// Joins each version id with its status letter in row order, so B kept, C kept and D added renders
// as BsCsDa.
std::string renderStatuses(const OverviewRow& row) {
  std::string out;
  for (const auto& [id, s] : row.statuses) out += id + s;
  return out;
}

TEST(BuildOverview, RowsGroupsAndCounters) {
  const auto versions = sampleGroup();
  const Overview ov = buildOverview(versions, "A");
  struct Expect {
    const char* key;
    const char* baseText;
    const char* statuses;
    std::vector<std::string> groupKeys;
  };
  const Expect rows[] = {
      {R"(["A","B","C","D"]:ins:-1)", "文首之前，其他版本在此新增", "BsCsDa", {R"(["前言"])"}},
      {R"(["A","B","C","D"]:line:0)", "# 标题", "BsCsDs", {}},
      {R"(["A","B","C","D"]:line:1)", "第一段", "BmCmDd", {"m|第一段改", "d|"}},
      {R"(["A","B","C","D"]:line:3)", "第二段", "BsCsDs", {}},
      {R"(["A","B","C","D"]:ins:3)",
       "基准第 4 行之后，其他版本在此新增",
       "BsCaDa",
       {R"(["新增行"])"}},
      {R"(["A","B","C","D"]:line:4)", "结尾", "BsCsDs", {}},
  };
  ASSERT_EQ(ov.rows.size(), std::size(rows));
  for (std::size_t i = 0; i < ov.rows.size(); ++i) {
    SCOPED_TRACE(rows[i].key);
    EXPECT_EQ(ov.rows[i].key, rows[i].key);
    EXPECT_EQ(ov.rows[i].baseText, rows[i].baseText);
    EXPECT_EQ(renderStatuses(ov.rows[i]), rows[i].statuses);
    std::vector<std::string> keys;
    for (const auto& g : ov.rows[i].groups) keys.push_back(g.key);
    EXPECT_EQ(keys, rows[i].groupKeys);
  }
  EXPECT_TRUE(ov.rows[1].isHeading);
  EXPECT_EQ(ov.rows[2].groups[0].versionIds, (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(ov.rows[2].groups[1].text, "删除了这一行");
  EXPECT_EQ(ov.rows[4].groups[0].versionIds, (std::vector<std::string>{"C", "D"}));
  // Each version that inserted here has one range, in group order C then D. D's range [4,5) is its
  // added line's index in D's own lines, shifted by D's extra opening line.
  ASSERT_EQ(ov.rows[4].insertRanges.size(), 2u);
  EXPECT_EQ(ov.rows[4].insertRanges[1].second.start, 4u);
  EXPECT_EQ(ov.rows[4].insertRanges[1].second.end, 5u);

  EXPECT_EQ(ov.changedLineCount, 1u);
  EXPECT_EQ(ov.insertBlockCount, 2u);
  EXPECT_EQ(ov.allChangedCount, 1u);
  EXPECT_EQ(ov.perVersionChangeCount,
            (std::vector<std::pair<std::string, std::size_t>>{{"B", 1}, {"C", 2}, {"D", 3}}));

  // Back from the overview into the pair diff of A against D.
  const auto pairD = alignVersions(versions[0], versions[3]);
  EXPECT_EQ(findPairChange(ov.rows[0], "D", pairD.rows), 0u);
  EXPECT_EQ(findPairChange(ov.rows[2], "D", pairD.rows), 1u);
  EXPECT_EQ(findPairChange(ov.rows[4], "D", pairD.rows), 2u);
  EXPECT_EQ(findPairChange(ov.rows[0], "B", pairD.rows), std::nullopt) << "B inserted nothing";
  EXPECT_EQ(findPairChange(ov.rows[1], "D", pairD.rows), std::nullopt) << "unchanged line";
}

TEST(BuildOverview, BaseFallbackAndIdenticalVersions) {
  const std::vector<Side> same = {
      {"X", {"a", "", "b"}}, {"Y", {"a", "", "b"}}, {"Z", {"a", "", "b"}}};
  const Overview ov = buildOverview(same, "nope");
  EXPECT_EQ(ov.baseId, "X") << "an unknown base id falls back to the first version";
  EXPECT_EQ(ov.rows.size(), 2u) << "the unchanged blank line has no row";
  EXPECT_EQ(ov.changedLineCount + ov.insertBlockCount + ov.allChangedCount, 0u);
  // With Z as base, Z leads the key and the other versions follow in their given order.
  EXPECT_EQ(buildOverview(same, "Z").rows[0].key, R"(["Z","X","Y"]:line:0)");
}

TEST(RedlineBlocks, MissingTextAndParagraphGrouping) {
  // The last field is the recognition state; failed counts as without text even though the line
  // list is not empty.
  RedlineSide scanned{{"x"}, {}, {}, "failed"};
  RedlineSide page{{"x"}, {}, {}, ""};
  const auto missing = buildRedlineBlocks("k", scanned, page, std::nullopt, true);
  EXPECT_TRUE(missing.missing);
  EXPECT_TRUE(missing.blocks.empty());
  // available still carries the right side's lines when the result is missing.
  EXPECT_EQ(missing.available[1], std::vector<std::string>{"x"});
  EXPECT_FALSE(buildRedlineBlocks("k", scanned, page, std::nullopt, false).missing)
      << "only page mode checks for missing text";
  EXPECT_FALSE(buildRedlineBlocks("k", std::nullopt, page, std::nullopt, true).missing)
      << "an absent side does not count as missing";

  RedlineSide left{
      {"# 条款", "第一句", "第二句", "尾"}, {{0, 1}}, {{0, 1}, {1, 2}, {2, 2}, {3, 3}}, ""};
  RedlineSide right{{"# 条款", "第一句", "第二句改", "尾"}, {{0, 1}}, {{0, 1}, {1, 2}, {2, 2}}, ""};
  const auto r = buildRedlineBlocks("p", left, right, std::nullopt, false);
  ASSERT_EQ(r.blocks.size(), 4u);
  EXPECT_EQ(r.blocks[0].level, 1);
  EXPECT_EQ(r.blocks[2].paragraph, "B2");
  EXPECT_EQ(r.blocks[2].change, 0u);
  EXPECT_FALSE(r.blocks[3].paragraph.has_value()) << "the right side has no paragraph for it";
  // Block 0 is a level-1 heading and stays alone. Blocks 1 and 2 share paragraph B2 at level 0.
  // Block 3 has no paragraph, so it starts its own group.
  EXPECT_EQ(r.groups, (std::vector<std::vector<std::size_t>>{{0}, {1, 2}, {3}}));
}

}  // namespace
}  // namespace quillo::engine
