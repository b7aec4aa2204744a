// File: compare.h
//
// Two workbooks compared sheet by sheet and cell by cell, surviving what people do to tables:
// columns reordered, rows inserted, deleted or sorted, a header moved, a CSV saved as a
// workbook.
//
// The pipeline of `compareSheets`: normalise values under the options → match columns by
// header text → choose a key column → pair rows (by row number with `byAddress`, else by key,
// else by content anchors) → compare the cells of each row pair → count shifted rows → mark
// moved rows. `compareWorkbooks` pairs the sheets first (by name ignoring case; a CSV/TSV side
// against the other side's first sheet).
//
// A comparison refers to the sheets it was given (pointers into them): they must outlive it.
// Comparing a CSV/TSV sheet (one with `sourceLines`) with a workbook sheet is type-blind: key
// values and cell equality ignore cell types, row identities keep them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/engine/inline_diff.h"
#include "core/engine/text_rules.h"
#include "core/sheets/sheet.h"

namespace quillo::sheets {

struct CellEntry {
  const Cell* before = nullptr;
  const Cell* after = nullptr;
  std::optional<std::size_t> changeIndex;
  // The merged inline segments from the left value to the right one, when both cells exist,
  // the entry is a change and the values as read differ.
  std::optional<std::vector<engine::Segment>> segments;
};

enum class RowStatus : std::uint8_t { Modified, Same, Removed, Added };

struct RowComparison {
  std::optional<std::uint32_t> fromRow;
  std::optional<std::uint32_t> toRow;
  bool moved = false;
  // Display column index → entry, ascending.
  std::vector<std::pair<std::size_t, CellEntry>> cells;
  bool header = false;
  RowStatus status = RowStatus::Same;
};

struct DisplayColumn {
  std::optional<std::uint32_t> before;
  std::optional<std::uint32_t> after;
  std::string label;
};

enum class SheetStatus : std::uint8_t { Paired, Removed, Added };

struct SheetComparison {
  const Sheet* before = nullptr;
  const Sheet* after = nullptr;
  std::string name;
  SheetStatus status = SheetStatus::Paired;
  // Every change, in row order then display column order; changes[i].changeIndex == i.
  std::vector<CellEntry> changes;
  std::vector<RowComparison> rows;
  std::vector<DisplayColumn> columns;
  std::size_t shiftedRows = 0;
};

SheetComparison compareSheets(const Sheet* left, const Sheet* right, bool byAddress,
                              const engine::CompareOptions& options);

std::vector<SheetComparison> compareWorkbooks(const std::vector<Sheet>& left,
                                              const std::vector<Sheet>& right, bool byAddress,
                                              const engine::CompareOptions& options);

// The sheet as text lines: a CSV/TSV sheet's source lines, else each row's values tab-joined
// at their column positions (values holding a tab, CR, LF or double quote quoted), split at
// line breaks.
std::vector<std::string> sheetToLines(const Sheet* sheet);

// "—" without a cell, else "{type label} · {value}" ("（空文本）" for an empty value).
std::string cellValueLabel(const Cell* cell);
// "{left} → {right}" when both cells exist at different addresses, else the one address.
std::string cellAddressLabel(const CellEntry& entry);
// The segments a view shows for the entry; `wholeRow` for cells of added or removed rows.
std::vector<engine::Segment> cellSegments(const CellEntry& entry, bool wholeRow);
// ["cell", left id, right id, sheet name, left address or null, right address or null].
std::string cellChangeKey(const std::string& leftId, const std::string& rightId,
                          const std::string& sheetName, const CellEntry& entry);

// How much of the compared sheets a comparison's JSON repeats: the whole sheets, or only their
// names (a caller that holds the sheets already need not receive them again).
enum class SheetsInJson : std::uint8_t { Whole, NameOnly };

// The records as compact JSON text, fields in order, absent fields omitted.
std::string toJsonText(const SheetComparison& comparison,
                       SheetsInJson sheets = SheetsInJson::Whole);
std::string toJsonText(const std::vector<SheetComparison>& comparisons,
                       SheetsInJson sheets = SheetsInJson::Whole);
Json toJson(const CellEntry& entry);
void appendJson(std::string& out, const CellEntry& entry);
void appendJson(std::string& out, const RowComparison& row);
// The record's fields up to `shiftedRows`, without the closing brace (a caller adds fields of
// its own); `rows` false leaves the rows out.
void appendComparisonFields(std::string& out, const SheetComparison& comparison,
                            SheetsInJson sheets, bool rows);

}  // namespace quillo::sheets
