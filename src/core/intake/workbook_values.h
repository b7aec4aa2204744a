// File: workbook_values.h
//
// Cell values of binary workbooks as display texts, shared by the .xlsx and legacy readers.
// - Numbers are written from the stored double, never from its display format: the shortest
//   decimal text that reads back as the same double, in plain notation from 1e-6 up to (not
//   including) 1e21 in magnitude and exponent notation otherwise (1e+21, 1.5e-7); -0 is "0".
// - Dates are serial day numbers turned into the UTC ISO form with milliseconds. In the 1900
//   system the spreadsheet counts 1900-02-29 as a day, so serials below 61 are a day later than
//   the plain epoch count; in the 1904 system day 0 is 1904-01-01. Both give the date the
//   spreadsheet itself shows for the serial (a reader that ignores the 1904 flag shows dates
//   1462 days early).
// - A number format is a date format when it is one of the built-in date ids or when its code,
//   outside quoted text, escapes and bracketed parts, holds a date or time letter (y m d h s,
//   the CJK 年 月 日 时 時 分 秒) or AM/PM.
// - Shared formulas: the master's text with its relative references moved by the offset of the
//   cell from the master (absolute parts after $ stay).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillo::intake {

std::string formatNumber(double value);

// Nothing for a serial outside the dates the spreadsheet can show (before day 0 or after
// 9999-12-31).
std::optional<std::string> serialToIsoDate(double serial, bool date1904);

bool isBuiltinDateFormat(unsigned id);
bool isDateFormatCode(std::string_view code);

std::string shiftFormula(std::string_view formula, std::int64_t rows, std::int64_t columns);

// A1 reference → 0-based column and 1-based row; nothing when it is not one.
bool parseCellReference(std::string_view ref, std::uint32_t& column, std::uint32_t& row);

}  // namespace quillo::intake
