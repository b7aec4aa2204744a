/*
 * Drives countMarks and progressText with one table of item lists and checks the three counts and
 * the progress line of each. SCOPED_TRACE tags every check with the case's reason, so a failure
 * names its case. The cases cover no items, repeated and interleaved keys, structural items that
 * carry marks, and a key whose items disagree.
 */
#include "core/report/marks.h"

#include <gtest/gtest.h>

namespace quillo::report {
namespace {

// Only key, mark and structural are set, because these are the only fields countMarks reads;
// location and the texts stay empty.
ReportItem item(std::string key, std::optional<Mark> mark, bool structural = false) {
  ReportItem out;
  out.key = std::move(key);
  out.mark = mark;
  out.structural = structural;
  return out;
}

struct Case {
  const char* reason;
  std::vector<ReportItem> items;
  int ok, doubt, total;
  std::string progress;
};

TEST(CountMarks, CountsDistinctKeysOfJudgeableItems) {
  const Case cases[] = {
      {"no items", {}, 0, 0, 0, "已判断 0 / 0 · 认可 0 · 存疑 0 · 未判断 0"},
      {"three changes, one approved, one doubtful",
       {item("a", Mark::Ok), item("b", Mark::Doubt), item("c", std::nullopt)},
       1,
       1,
       3,
       "已判断 2 / 3 · 认可 1 · 存疑 1 · 未判断 1"},
      {"a page with three changed lines under one approved key counts once",
       {item("p", Mark::Ok), item("p", Mark::Ok), item("p", Mark::Ok)},
       1,
       0,
       1,
       "已判断 1 / 1 · 认可 1 · 存疑 0 · 未判断 0"},
      {"structural items never count, whatever they carry",
       {item("move", std::nullopt, true), item("sheet", Mark::Ok, true), item("c", std::nullopt)},
       0,
       0,
       1,
       "已判断 0 / 1 · 认可 0 · 存疑 0 · 未判断 1"},
      {"an overview row with groups interleaved with another key",
       {item("r1", Mark::Doubt), item("r2", std::nullopt), item("r1", Mark::Doubt)},
       0,
       1,
       2,
       "已判断 1 / 2 · 认可 0 · 存疑 1 · 未判断 1"},
      {"disagreeing items of one key: the first decides",
       {item("k", std::nullopt), item("k", Mark::Ok)},
       0,
       0,
       1,
       "已判断 0 / 1 · 认可 0 · 存疑 0 · 未判断 1"},
  };
  // In the interleaved case r1, r2, r1, the second r1 is skipped, which gives total 2 with one
  // doubt. In the disagreeing case the unmarked first k decides, so the Ok item after it is
  // ignored.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const MarkCounts counts = countMarks(c.items);
    EXPECT_EQ(counts.ok, c.ok);
    EXPECT_EQ(counts.doubt, c.doubt);
    EXPECT_EQ(counts.total, c.total);
    EXPECT_EQ(progressText(c.items), c.progress);
  }
}

}  // namespace
}  // namespace quillo::report
