// The report header and the dispatch to the one item source that applies.
#include "core/report/compile.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/util/size_label.h"

namespace quillo::report {

std::string reportTitle(const std::vector<VersionInfo>& versions) {
  std::string title = "审阅报告 · ";
  for (std::size_t i = 0; i < versions.size(); ++i) {
    // The separator goes only between names, so one version gives "审阅报告 · a.md" and no versions
    // leave the bare prefix.
    if (i > 0) title += " ⇄ ";
    title += versions[i].name;
  }
  return title;
}

std::string fileLine(const VersionInfo& version) {
  // An empty path counts as absent, so the line falls back to the source text.
  const bool hasPath = version.path && !version.path->empty();
  return version.name + " · " + version.formatLabel + " · " + formatSize(version.sizeBytes) +
         " · " + (hasPath ? *version.path : version.source);
}

std::string isoTimestampNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // Milliseconds within the current second, read from the same `now` as the seconds so both fields
  // describe one instant.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm utc{};
  // POSIX gmtime_r breaks the seconds into UTC calendar fields in the caller's struct.
  gmtime_r(&seconds, &utc);
  char text[64];  // room for any int fields, so the format can never truncate
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets; a tm_mon of 2 prints as 03.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}

Report compileReport(const ReportInput& input) {
  Report report;
  report.title = reportTitle(input.versions);
  report.date = input.date;
  report.view = input.viewLabel;
  for (const auto& version : input.versions) report.files.push_back(fileLine(version));
  // A std::variant holds one alternative, so at most one branch runs; a default-built ReportInput
  // holds an empty PairChanges.
  if (const auto* pair = std::get_if<PairChanges>(&input.source)) {
    report.items = pairItems(*pair, input.marks);
  } else if (const auto* overview = std::get_if<OverviewSource>(&input.source)) {
    report.items = overviewItems(*overview, input.versions, input.marks);
  } else if (const auto* workbook = std::get_if<WorkbookSource>(&input.source)) {
    report.items = workbookItems(*workbook, input.marks);
  } else if (const auto* pages = std::get_if<PageSource>(&input.source)) {
    // Page items name the first two versions as left and right, so this branch needs at least two
    // versions.
    report.items = pageItems(*pages, input.versions[0], input.versions[1], input.marks);
  }
  return report;
}

}  // namespace quillo::report
