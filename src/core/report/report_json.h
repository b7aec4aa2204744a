// File: report_json.h
//
// The record forms of the report as they cross the command boundary (camelCase fields, in the
// order of the report record), and the readers that turn command arguments into report values.
//
// Readers never throw and never guess: they read with JsonReader (core/util/json_read.h), so a
// missing or ill-typed field is refused with a reason that names where it is, starting from
// `place` (the command's argument name: "report.items[2].key: invalid type: integer `5`,
// expected a string"). Unknown fields are ignored, so callers may pass whole engine records
// (rows, segments, …) without trimming them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/report/compile.h"
#include "core/report/marks.h"
#include "core/report/report.h"
#include "core/util/json.h"
#include "core/util/result.h"

namespace quillo::report {

// {title, date, view, files, items, disagreement?}; an item is {key, location, before, after,
// mark (null when unjudged), structural, note?}.
Json reportToJson(const Report& report);
Json markCountsToJson(const MarkCounts& counts);

Result<Report> reportFromJson(const Json& value, const std::string& place = {});

// Items for counting: only `key` is required; `mark` and `structural` are read when present.
Result<std::vector<ReportItem>> itemsFromJson(const Json& value, const std::string& place = {});

// Change key → "ok" | "doubt". Null values are read as no mark.
Result<Marks> marksFromJson(const Json& value, const std::string& place = {});

// The comparison as the workspace holds it:
//   {versions: [{id, name, formatLabel, sizeBytes, path?, source?, family?}, …] (two or more),
//    currentMode, activeFamily?, leftId?, rightId?,
//    pairDiff?: {changes: [{sig, lineLabel, leftText, rightText}, …]},
//    overview?: {baseId, rows: [{key, type, baseLineIdx, baseText, changed, groups,
//    insertRanges?}]},
//    workbook?: {sheets: [{name, status, beforeName?, afterName?, cells?: [{before?, after?}],
//    movedRows?: [{fromRow, toRow}], textChanges?: [{sig, lineLabel, leftText, rightText}]}]},
//    pageComparison?: {options?, changes: [{key, location, status, leftIndex?, rightIndex?,
//    before?: {lines}, after?: {lines}, missingText?, visualChange?, visual?}]}}
// Picks the one item source that applies (overview in `ov` mode when there is one, the
// workbook for tables, the page comparison for PDFs and decks, else the pair diff) and the
// report versions (all in overview mode, else left and right).
Result<ReportInput> reportInputFromJson(const Json& comparison, const Marks& marks,
                                        std::string date, const std::string& place = {});

// The label of a view mode ("split" → "并排"), or nothing for an unknown mode.
std::optional<std::string> viewModeLabel(const std::string& mode);

}  // namespace quillo::report
