// File: workbook_xls_formula.h
//
// A legacy workbook's parsed formula (its token stream in reverse Polish order) written back as
// the text the spreadsheet shows, without the leading "=", so that it reads like the formula
// text of an .xlsx cell: functions by their index in the built-in function table (and add-in or
// newer functions by name), references with $ where absolute, areas, whole rows and columns,
// 3-D references through the link table to sheet names (quoted where the spreadsheet quotes
// them), constants and array constants, operators by precedence with the parentheses the
// formula stores (and any its order needs), spaces the formula records, and defined names.
//
// Relative references of shared formulas (tRefN, tAreaN) are resolved against the cell the
// text is for, so every cell of a shared range gets its own text.
//
// A token the decompiler does not know, or a stream that does not add up to one expression,
// answers nothing; the caller then shows its fallback text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/intake/workbook_xls_records.h"

namespace quillo::intake::xls {

// One entry of the BIFF8 EXTERNSHEET table: a book of the link table and a sheet range in it.
struct SheetRange {
  std::uint16_t book = 0;
  std::int32_t first = 0, last = 0;  // sheet indexes; negative: deleted or the whole book
};

// A book of the link table (SUPBOOK): this workbook, add-in functions, or another file.
struct LinkBook {
  enum class Kind : std::uint8_t { Self, AddIn, External } kind = Kind::Self;
  std::size_t externalNumber = 0;   // 1-based among the external books, for "[n]Sheet!A1"
  std::vector<std::string> sheets;  // an external book's sheet names
  std::vector<std::string> names;   // EXTERNNAME entries, in order
};

// What a formula's references and names resolve through.
struct FormulaLinks {
  std::vector<std::string> sheetNames;    // this workbook's sheets, in BOUNDSHEET order
  std::vector<std::string> definedNames;  // NAME records in order (tName is 1-based)
  std::vector<SheetRange> sheetRanges;    // BIFF8 EXTERNSHEET
  std::vector<LinkBook> books;            // BIFF8 SUPBOOK, or BIFF5's EXTERNSHEET entries
};

struct FormulaPlace {
  BiffVersion biff = 8;
  std::uint32_t row = 0, column = 0;  // 0-based cell of the formula, for relative tokens
};

// `tokens` is the parsed expression; `extra` the data after it in the record (array constants).
std::optional<std::string> decompileFormula(std::span<const std::uint8_t> tokens,
                                            std::span<const std::uint8_t> extra,
                                            const FormulaPlace& place, const FormulaLinks& links,
                                            CodePage& codePage);

// A sheet name as references write it: quoted with ' (doubled inside) unless it is a plain
// name (letters, digits, "_", "." and not starting with a digit, not a cell address).
std::string quoteSheetName(const std::string& name);

}  // namespace quillo::intake::xls
