// File: comparison_view.h
//
// A workbook comparison served in parts, so that a view of a large sheet never receives the
// whole comparison: a summary per sheet (its changes, columns, header row, where each change
// sits among the listed rows, its moved rows), pages of listed rows, and find over the text
// every listed cell shows.
//
// Listed rows are every row but the header; with `changedOnly` only rows that moved or whose
// status is not `same`. Positions count listed rows from 0; the header row has none (-1).
// Find texts are those the grid draws: a cell's segments joined (the plain value for cells of
// added and removed rows), a header cell's label unless the header cell is a change. Matching is
// literal and case-insensitive (each code point lower-cased on its own, as the page does), hits
// never overlap, and offsets are UTF-16 code units into the shown text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/sheets/compare.h"

namespace quillo::sheets {

// Indices into `comparison.rows` of the listed rows, in order.
std::vector<std::size_t> listedRowIndices(const SheetComparison& comparison, bool changedOnly);

// The sheet without its rows: before/after names, name, status, changes, columns,
// shiftedRows, then `header` (the header row's record or null), `rowCount` and
// `changedRowCount` (listed rows without and with the filter), `changePlaces` (per change:
// [position, position with the filter, display column], positions -1 in the header) and
// `movedRows` ([fromRow, toRow] of each moved row).
void appendSummary(std::string& out, const SheetComparison& comparison);

// {"total": listed rows, "rows": the row records of listed positions [from, from + count)}.
void appendRowsPage(std::string& out, const SheetComparison& comparison, bool changedOnly,
                    std::size_t from, std::size_t count);

struct FindHit {
  std::uint32_t sheet = 0;
  std::int64_t position = -1;  // among the listed rows; -1 for a header cell
  std::uint32_t column = 0;    // display column
  std::uint32_t start = 0, end = 0;
};

// Every hit over every sheet: per sheet its header cells, then its listed rows cell by cell in
// display column order; within a text, in text order. At most `limit` hits.
std::vector<FindHit> findCells(const std::vector<SheetComparison>& sheets, std::string_view query,
                               bool changedOnly, std::size_t limit);

}  // namespace quillo::sheets
