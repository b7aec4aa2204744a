// The clipboard summary: title, then the approved and the doubtful items under their counts.
#include "core/report/marks.h"
#include "core/report/render.h"

namespace quillo::report {

namespace {

// "{heading}（{count}）" and one line per non-structural item with `mark`, or "（无）". The
// count is of distinct keys while the lines are items, so they may differ.
void appendSection(std::string& out, const Report& report, Mark mark, const char* heading,
                   int count) {
  out += '\n';
  out += heading;
  out += "（" + std::to_string(count) + "）";
  bool any = false;
  for (const auto& item : report.items) {
    if (item.structural || item.mark != mark) continue;
    out += "\n· " + item.location + " · " + item.before + " → " + item.after;
    any = true;
  }
  if (!any) out += "\n（无）";
}

}  // namespace

std::string markLine(const ReportItem& item) {
  if (item.structural) return "结构变更";
  return std::string("人工结论 · ") + markLabel(item.mark);
}

std::string renderSummary(const Report& report) {
  const MarkCounts counts = countMarks(report.items);
  std::string out = report.title;
  appendSection(out, report, Mark::Ok, "认可", counts.ok);
  appendSection(out, report, Mark::Doubt, "存疑", counts.doubt);
  return out;
}

}  // namespace quillo::report
