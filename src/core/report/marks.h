// File: marks.h
//
// Counting the judgements of a report and the progress line the sidebar and every rendering
// show. Counts are over distinct keys of non-structural items: a page with five changed lines
// or an overview row with three groups is one change. When items of one key disagree (which a
// compiled report never produces), the first item of the key decides.
#pragma once

#include <string>
#include <vector>

#include "core/report/report.h"

namespace quillo::report {

struct MarkCounts {
  int ok = 0;
  int doubt = 0;
  int total = 0;
};

MarkCounts countMarks(const std::vector<ReportItem>& items);

// "已判断 {ok + doubt} / {total} · 认可 {ok} · 存疑 {doubt} · 未判断 {rest}".
std::string progressText(const std::vector<ReportItem>& items);

}  // namespace quillo::report
