// Items of a multi-version overview: one per group of every changed row, all keyed by the
// row, so a row judged once counts once however many ways the versions diverge there.
#include "core/report/compile.h"

namespace quillo::report {

namespace {

std::string nameOf(const std::vector<VersionInfo>& versions, const std::string& id) {
  for (const auto& version : versions) {
    if (version.id == id) return version.name;
  }
  return id;  // the reader refuses unknown ids; the id is a readable last resort
}

// "第 {n} 行", "文首插入" or "第 {n} 行后插入", n one-based.
std::string place(const OverviewRow& row) {
  if (row.type == RowType::Line) return "第 " + std::to_string(row.baseLineIdx + 1) + " 行";
  if (row.baseLineIdx < 0) return "文首插入";
  return "第 " + std::to_string(row.baseLineIdx + 1) + " 行后插入";
}

// "（第 {a}–{b} 行）" or "（第 {a} 行）" for the lines the group's first version inserted.
std::string insertedLines(const OverviewRow& row, const OverviewGroup& group) {
  if (group.versionIds.empty()) return {};
  const auto found = row.insertRanges.find(group.versionIds.front());
  if (found == row.insertRanges.end()) return {};
  const LineRange range = found->second;
  const int first = range.start + 1;
  const int last = range.end;
  if (last <= first) return "（第 " + std::to_string(first) + " 行）";
  return "（第 " + std::to_string(first) + "–" + std::to_string(last) + " 行）";
}

}  // namespace

std::vector<ReportItem> overviewItems(const OverviewSource& overview,
                                      const std::vector<VersionInfo>& versions,
                                      const Marks& marks) {
  std::vector<ReportItem> items;
  const std::string baseName = nameOf(versions, overview.baseId);
  for (const auto& row : overview.rows) {
    if (!row.changed) continue;
    const auto marked = marks.find(row.key);
    for (const auto& group : row.groups) {
      ReportItem item;
      item.key = row.key;
      item.location = place(row) + " · " + baseName + " → ";
      for (std::size_t i = 0; i < group.versionIds.size(); ++i) {
        if (i > 0) item.location += " / ";
        item.location += nameOf(versions, group.versionIds[i]);
      }
      if (row.type == RowType::Insert) item.location += insertedLines(row, group);
      item.before = group.kind == GroupKind::Added ? "" : row.baseText;
      item.after = group.kind == GroupKind::Deleted ? "" : group.text;
      if (marked != marks.end()) item.mark = marked->second;
      items.push_back(std::move(item));
    }
  }
  return items;
}

}  // namespace quillo::report
