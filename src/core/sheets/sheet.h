// File: sheet.h
//
// The workbook model every table reader produces and the workbook comparison reads: a workbook
// is a list of sheets, a sheet the rows that hold at least one cell (ascending row numbers, gaps
// kept), a row its non-empty cells (ascending columns). Cell values are display texts by type.
// A sheet read from a CSV/TSV text carries the text's lines in `sourceLines`; their presence is
// what marks a text table.
//
// The JSON form is the record the comparison commands take by value: sheet {name, rows,
// sourceLines?}, row {number, cells}, cell {address, column, type, value}. Reading it back checks
// every field and answers a reason naming the field's path when one is wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json_read.h"
#include "core/util/result.h"

namespace quillo::sheets {

enum class CellType : std::uint8_t { Text, Number, Boolean, Date, Error, Formula };

struct Cell {
  std::string address;       // A1 style, "B3"
  std::uint32_t column = 0;  // 0-based
  CellType type = CellType::Text;
  std::string value;
};

struct Row {
  std::uint32_t number = 0;  // 1-based
  std::vector<Cell> cells;
};

struct Sheet {
  std::string name;
  std::vector<Row> rows;
  std::optional<std::vector<std::string>> sourceLines;
};

// The largest row and column a workbook can address (1,048,576 rows × 16,384 columns).
inline constexpr std::uint32_t kMaxRows = 1u << 20;
inline constexpr std::uint32_t kMaxColumns = 1u << 14;

// "text", "number", "boolean", "date", "error", "formula".
std::string_view typeName(CellType type);
std::optional<CellType> typeFromName(std::string_view name);

// 0 → A, 25 → Z, 26 → AA (bijective base 26).
std::string columnLetters(std::size_t index);
// Letters of the column and the 1-based row: (1, 2) → "B3".
std::string cellAddress(std::uint32_t column, std::uint32_t rowNumber);

Json toJson(const Cell& cell);
Json toJson(const Sheet& sheet);
Json toJson(const std::vector<Sheet>& sheets);

// The same records appended as compact JSON text (the bytes `dumpCompact(toJson(…))` gives).
void appendJson(std::string& out, const Cell& cell);
void appendJson(std::string& out, const Sheet& sheet);

// What a version record says of a sheet whose cells the core holds: {name, rowCount,
// columnCount, cellCount} (rows holding cells, the widest row's last column + 1, all cells).
// The views ask the core for rows and texts by the version's id.
void appendSizes(std::string& out, const Sheet& sheet);

// The records read back; a refusal names its place below the reader's own, such as
// "left.rows[2].cells[0].type: unknown cell type `x`".
Result<Cell> readCell(const JsonReader& value);
Result<Sheet> readSheet(const JsonReader& value);

}  // namespace quillo::sheets
