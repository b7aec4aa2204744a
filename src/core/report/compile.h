// File: compile.h
//
// Compiling a report from what the workspace already computed and the marks. The input holds
// the comparison's results as plain records (the fields the report reads of them), never raw
// documents: the pair diff and the overview are computed once, by the engine, and the report
// only lists them.
//
// Item sources, one per comparison kind. Exactly one applies; `ReportInput::source` says which.
//  - PairChanges: the change blocks of the workspace's pair diff (text pairs, Word bodies and
//    other line-based pairs); none for pictures, which have no pair diff.
//  - OverviewSource: the rows of a multi-version overview; report versions are then all
//    versions, not just left and right.
//  - WorkbookSource: the sheet comparisons of two workbooks — cell changes and moved rows in
//    the grid views, each sheet's text change blocks in the plain text view, and a structural
//    item for every sheet present on one side only.
//  - PageSource: the page pairs of a PDF or deck comparison that are changed, lack text or
//    failed their visual check — one item per changed line block of a pair's pages, or one
//    for the whole pair when its lines are equal or missing.
//
// Compiling cannot fail on a valid input; the JSON reader (report_json.h) refuses invalid
// ones before they get here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/engine/text_rules.h"
#include "core/report/report.h"
#include "core/sheets/sheet.h"

namespace quillo::report {

// What a report shows of a version: its name in the title and its file line.
struct VersionInfo {
  std::string id;
  std::string name;
  std::string formatLabel;
  std::uint64_t sizeBytes = 0;
  std::optional<std::string> path;
  std::string source;
};

// The fields of a change block (pair diff) a report item is made of.
struct ChangeBlock {
  std::string sig;
  std::string lineLabel;
  std::string leftText;
  std::string rightText;
};

struct PairChanges {
  std::vector<ChangeBlock> changes;
};

// Half-open range of line indices a version inserted at an insert row.
struct LineRange {
  int start = 0;
  int end = 0;
};

enum class GroupKind { Modified, Deleted, Added };

struct OverviewGroup {
  GroupKind kind = GroupKind::Modified;
  std::vector<std::string> versionIds;
  std::string text;
};

enum class RowType { Line, Insert };

struct OverviewRow {
  std::string key;
  RowType type = RowType::Line;
  int baseLineIdx = 0;  // for an insert row the base line the insertion follows, −1 at the top
  std::string baseText;
  bool changed = false;
  std::vector<OverviewGroup> groups;
  std::map<std::string, LineRange> insertRanges;
};

struct OverviewSource {
  std::string baseId;
  std::vector<OverviewRow> rows;
};

// One sheet comparison as a report lists it. `cells` (grid views) hold both sides of each cell
// change, absent where the cell exists on one side only; `textChanges` (plain text view) hold
// the change blocks of the two sheet texts.
struct CellChange {
  std::optional<sheets::Cell> before;
  std::optional<sheets::Cell> after;
};

struct MovedRow {
  std::uint32_t fromRow = 0;
  std::uint32_t toRow = 0;
};

enum class SheetStatus { Paired, Removed, Added };

struct SheetChanges {
  std::string name;
  SheetStatus status = SheetStatus::Paired;
  std::string beforeName;  // empty without a left sheet
  std::string afterName;   // empty without a right sheet
  std::vector<CellChange> cells;
  std::vector<MovedRow> movedRows;
  std::vector<ChangeBlock> textChanges;
};

struct WorkbookSource {
  bool plainText = false;  // the plain text view: items from `textChanges`, else from cells
  std::string leftId;      // the ids the cell change keys embed
  std::string rightId;
  std::vector<SheetChanges> sheets;
};

// A page pair of a page comparison's `changes` as a report lists it. Pages absent on a side
// have no lines (`beforeLines` / `afterLines` empty and the index absent).
struct PageChange {
  std::string key;
  std::string location;
  std::string status;
  std::optional<std::size_t> leftIndex;
  std::optional<std::size_t> rightIndex;
  std::optional<std::vector<std::string>> beforeLines;
  std::optional<std::vector<std::string>> afterLines;
  bool missingText = false;
  bool visualChange = false;
  // The visual check's statistics when they arrived: changed pixels and their share.
  std::optional<std::uint64_t> changedPixels;
  double diffPercent = 0;
};

struct PageSource {
  engine::CompareOptions options;  // the page comparison's, default without
  std::vector<PageChange> changes;
};

using ItemSource = std::variant<PairChanges, OverviewSource, WorkbookSource, PageSource>;

struct ReportInput {
  // The report versions in order: left and right for a pair, every version for an overview.
  std::vector<VersionInfo> versions;
  std::string viewLabel;
  ItemSource source;
  Marks marks;
  std::string date;  // ISO 8601 UTC with milliseconds; see `isoTimestampNow`
};

Report compileReport(const ReportInput& input);

// Report items by source; exposed for tests and for callers that only need the items.
std::vector<ReportItem> pairItems(const PairChanges& pair, const Marks& marks);
std::vector<ReportItem> overviewItems(const OverviewSource& overview,
                                      const std::vector<VersionInfo>& versions, const Marks& marks);
std::vector<ReportItem> workbookItems(const WorkbookSource& workbook, const Marks& marks);
// `left` and `right` name the pages in the items of pairs whose only change is their look.
std::vector<ReportItem> pageItems(const PageSource& pages, const VersionInfo& left,
                                  const VersionInfo& right, const Marks& marks);

// "审阅报告 · " + names joined with " ⇄ ".
std::string reportTitle(const std::vector<VersionInfo>& versions);

// name · formatLabel · size · (path, or source when there is no path).
std::string fileLine(const VersionInfo& version);

// The current moment as "2025-03-01T08:30:00.000Z".
std::string isoTimestampNow();

}  // namespace quillo::report
