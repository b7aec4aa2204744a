/*
 * Looks up, labels, names and parses review marks, and counts the judged changes of a report.
 * countMarks skips structural items and counts each remaining key once, by the first
 * non-structural item that carries it, and progressText formats those counts. markName and
 * parseMarkName map the two marks to "ok" and "doubt" and back; any other name gives no mark.
 */
#include "core/report/marks.h"

#include <unordered_set>

namespace quillo::report {

std::optional<Mark> markOf(const Marks& marks, const std::string& key) {
  const auto found = marks.find(key);
  if (found == marks.end()) return std::nullopt;
  return found->second;
}

const char* markLabel(std::optional<Mark> mark) {
  if (!mark) return "未判断";
  return *mark == Mark::Ok ? "认可" : "存疑";
}

const char* markName(Mark mark) { return mark == Mark::Ok ? "ok" : "doubt"; }

std::optional<Mark> parseMarkName(const std::string& name) {
  if (name == "ok") return Mark::Ok;
  if (name == "doubt") return Mark::Doubt;
  return std::nullopt;
}

MarkCounts countMarks(const std::vector<ReportItem>& items) {
  MarkCounts counts;
  std::unordered_set<std::string> seen;
  for (const auto& item : items) {
    // Structural items are skipped before the insert, so their keys are never recorded. A later
    // non-structural item with the same key still counts.
    if (item.structural || !seen.insert(item.key).second) continue;
    ++counts.total;
    if (item.mark == Mark::Ok) ++counts.ok;
    if (item.mark == Mark::Doubt) ++counts.doubt;
  }
  return counts;
}

std::string progressText(const std::vector<ReportItem>& items) {
  const MarkCounts c = countMarks(items);
  // The unjudged part is the total minus both marks. For example, ok 1, doubt 1 and total 3 give
  // 未判断 1.
  return "已判断 " + std::to_string(c.ok + c.doubt) + " / " + std::to_string(c.total) + " · 认可 " +
         std::to_string(c.ok) + " · 存疑 " + std::to_string(c.doubt) + " · 未判断 " +
         std::to_string(c.total - c.ok - c.doubt);
}

}  // namespace quillo::report
