/*
 * Turns stored workbook values into the texts the readers emit. Doubles become their shortest
 * round-trip decimal text, date serials become ISO timestamps through a pair of days-since-1970
 * calendar functions, and format codes get a date-or-not answer. Shared-formula text is copied
 * with its relative A1, whole-column and whole-row references moved. splitReference and splitLine
 * parse and bounds-check references against the sheet limits, and moved applies an offset to one
 * axis, so shiftFormula and shiftLines only stitch results back together. No function here keeps
 * state between calls.
 */
#include "core/intake/workbook_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/sheets/sheet.h"

namespace quillo::intake {
namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian), and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March so the leap day falls at the end of a year, and January and February
  // belong to the year before. Worked: 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, doe
  // 135080, and 4 × 146097 + 135080 − 719468 = 0.
  y -= m <= 2;
  // Floors toward minus infinity, so negative years land in the previous 400-year era of 146097
  // days rather than in era 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: the 153/5 step makes month lengths alternate 31 and 30 from
  // March. March 1 is 0 and February 29 is 365.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil. It shifts the count to start at a March 1 and splits it into 400-year
// eras. It then finds the year within the era, with the divisions taking out leap days every 4,
// 100 and 400 years, and finally the month and day within the March-based year.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp 0–9 are March to December and 10–11 are January and February, which belong to the next
  // civil year, hence y += m <= 2.
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Characters that may sit inside a name or reference run of a formula. Bytes of 0x80 and above
// keep every byte of a UTF-8 name inside one run.
bool isNameChar(unsigned char c) {
  return std::isalnum(c) != 0 || c == '_' || c == '.' || c == '$' || c == '\\' || c == '?' ||
         c >= 0x80;
}

// "$"? letters "$"? digits, the whole text.
bool splitReference(std::string_view ref, bool& columnAbsolute, std::uint32_t& column,
                    bool& rowAbsolute, std::uint32_t& row) {
  // Reads an optional $, one to three column letters, an optional $ and the row digits, and
  // anything left over fails. Worked: "$AB12" gives an absolute column with col 1×26+2 = 28, so
  // column 27, and a relative row 12.
  std::size_t i = 0;
  columnAbsolute = i < ref.size() && ref[i] == '$';
  if (columnAbsolute) ++i;
  const std::size_t lettersStart = i;
  std::uint64_t col = 0;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])) != 0) {
    col = col * 26 +
          static_cast<unsigned>(std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    ++i;
  }
  // No letters, or more than three, is not a reference; the cap also keeps col small.
  if (i == lettersStart || i - lettersStart > 3) return false;
  rowAbsolute = i < ref.size() && ref[i] == '$';
  if (rowAbsolute) ++i;
  const std::size_t digitsStart = i;
  std::uint64_t r = 0;
  // Stopping once r passes kMaxRows keeps r from overflowing on a long digit run. The unread
  // digits then leave i short of ref.size(), and the text fails.
  while (i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])) != 0 &&
         r <= sheets::kMaxRows) {
    r = r * 10 + static_cast<unsigned>(ref[i] - '0');
    ++i;
  }
  if (i == digitsStart || i != ref.size()) return false;
  // A row of 0 or any part beyond the sheet limits fails. The column is returned 0-based and the
  // row 1-based, the convention parseCellReference promises.
  if (col == 0 || col > sheets::kMaxColumns || r == 0 || r > sheets::kMaxRows) return false;
  column = static_cast<std::uint32_t>(col - 1);
  row = static_cast<std::uint32_t>(r);
  return true;
}

// "$"? letters only (a whole-column part) or "$"? digits only (a whole-row part).
bool splitLine(std::string_view part, bool letters, bool& absolute, std::uint32_t& value) {
  std::size_t i = 0;
  absolute = i < part.size() && part[i] == '$';
  if (absolute) ++i;
  // Fails when nothing follows the $ or more than seven characters follow it; the cap keeps n from
  // overflowing before the range check.
  if (i == part.size() || part.size() - i > 7) return false;
  std::uint64_t n = 0;
  for (; i < part.size(); ++i) {
    const auto c = static_cast<unsigned char>(part[i]);
    if (letters) {
      if (std::isalpha(c) == 0) return false;
      n = n * 26 + static_cast<unsigned>(std::toupper(c) - 'A' + 1);
    } else {
      if (std::isdigit(c) == 0) return false;
      n = n * 10 + (c - '0');
    }
  }
  // Letters give a 1-based column that is stored 0-based, while digits give a 1-based row stored
  // as it is. Worked: "$B" gives absolute and 1, and "0" fails.
  if (letters ? (n == 0 || n > sheets::kMaxColumns) : (n == 0 || n > sheets::kMaxRows))
    return false;
  value = static_cast<std::uint32_t>(letters ? n - 1 : n);
  return true;
}

// Absolute parts ignore the offset. A result outside [low, high] gives nothing, which callers
// write as #REF!. Worked: relative row 3 moved by −5 gives −2, below 1, so nothing.
std::optional<std::int64_t> moved(std::int64_t value, std::int64_t by, bool absolute,
                                  std::int64_t low, std::int64_t high) {
  const std::int64_t out = absolute ? value : value + by;
  if (out < low || out > high) return std::nullopt;
  return out;
}

// A whole-column (A:C) or whole-row (1:3) range moved; nothing when the parts are not one.
std::optional<std::string> shiftLines(std::string_view first, std::string_view second,
                                      std::int64_t rows, std::int64_t columns) {
  // Tries both parts as columns first, then both as rows. Mixed parts such as "A:3" match neither
  // and give nothing, so the caller leaves the text unchanged.
  for (const bool letters : {true, false}) {
    bool abs1 = false, abs2 = false;
    std::uint32_t v1 = 0, v2 = 0;
    if (!splitLine(first, letters, abs1, v1) || !splitLine(second, letters, abs2, v2)) continue;
    const std::int64_t by = letters ? columns : rows;
    const std::int64_t low = letters ? 0 : 1;
    const std::int64_t high = letters ? sheets::kMaxColumns - 1 : sheets::kMaxRows;
    const auto n1 = moved(v1, by, abs1, low, high);
    const auto n2 = moved(v2, by, abs2, low, high);
    // One end leaving the sheet turns the whole range into a single #REF!. Worked: "B:$D" moved 2
    // columns gives "D:$D".
    if (!n1 || !n2) return std::string("#REF!");
    auto part = [&](bool abs, std::int64_t v) {
      return std::string(abs ? "$" : "") +
             (letters ? sheets::columnLetters(static_cast<std::size_t>(v)) : std::to_string(v));
    };
    return part(abs1, *n1) + ":" + part(abs2, *n2);
  }
  return std::nullopt;
}

}  // namespace

std::string formatNumber(double value) {
  // Also catches −0, which compares equal to 0, so "-0" is never written.
  if (value == 0) return "0";
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const bool negative = text.front() == '-';
  const std::size_t e = text.find('e');
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') digits.push_back(text[i]);
  }
  int exponent = 0;
  // Steps over an explicit + because from_chars does not accept a leading plus sign; a minus sign
  // is parsed with the number.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  const int k = static_cast<int>(digits.size());
  // n is the position of the decimal point counted from the first digit; 1.5e-7 has n −6.
  const int n = exponent + 1;
  std::string out = negative ? "-" : "";
  // Whole numbers of up to 21 digits are padded with zeros: 1e20 (digits 1, n 21) gives a 1
  // followed by 20 zeros.
  if (k <= n && n <= 21) {
    out += digits + std::string(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n)) + "." +
           digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    // Worked: 0.000001 has n −5 and gives "0." followed by five zeros and the digit 1.
    out += "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  } else {
    // Everything else is written with one digit before the point: 1e21 (n 22) gives "1e+21", and
    // 1.5e-7 gives "1.5e-7".
    out += digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += n - 1 >= 0 ? "e+" : "e-";
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

// Rejects non-finite, negative and too-late serials, rounds to whole milliseconds, then splits
// days from the time of day and adds the days to the epoch of the chosen date system. Rounding
// before the split lets a time a hair short of midnight carry into the next day.
std::optional<std::string> serialToIsoDate(double serial, bool date1904) {
  constexpr double kLastSerial1900 = 2958466;  // 10000-01-01, the first day it cannot show
  constexpr std::int64_t kMsPerDay = 86400000;
  if (!std::isfinite(serial) || serial < 0) return std::nullopt;
  // The 1904 limit is 1462 days lower, so both systems stop at the same calendar day.
  if (serial >= (date1904 ? kLastSerial1900 - 1462 : kLastSerial1900)) return std::nullopt;
  // Worked: serial 0.5 gives 43200000 ms, which is day 0 at 12:00:00.000.
  const auto ms = static_cast<std::int64_t>(std::llround(serial * static_cast<double>(kMsPerDay)));
  const std::int64_t day = ms / kMsPerDay;
  std::int64_t msOfDay = ms % kMsPerDay;
  std::int64_t epochDays;
  // In the 1904 system serial 0 is 1904-01-01. In the 1900 system serial 1 gives 1899-12-31 + 1 =
  // 1900-01-01, and serial 61 gives 1899-12-30 + 61 = 1900-03-01.
  if (date1904) {
    epochDays = daysFromCivil(1904, 1, 1);
  } else {
    // Day 1 is 1900-01-01; day 60 is the 1900-02-29 the spreadsheet counts, so from day 61 on
    // the plain count from 1899-12-30 is right and before it the count from 1899-12-31.
    epochDays = day >= 61 ? daysFromCivil(1899, 12, 30) : daysFromCivil(1899, 12, 31);
  }
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  civilFromDays(epochDays + day, y, m, d);
  // msOfDay is below 86400000 here, so hours stay within 0–23.
  const auto hours = msOfDay / 3600000;
  msOfDay %= 3600000;
  const auto minutes = msOfDay / 60000;
  msOfDay %= 60000;
  char out[48];
  std::snprintf(out, sizeof out, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                static_cast<long long>(y), m, d, static_cast<long long>(hours),
                static_cast<long long>(minutes), static_cast<long long>(msOfDay / 1000),
                static_cast<long long>(msOfDay % 1000));
  return std::string(out);
}

// Ids taken as date or time formats when no format code is known for the id.
bool isBuiltinDateFormat(unsigned id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58) || (id >= 71 && id <= 81);
}

// Scans the code left to right and steps over quoted text, the character after a backslash, _ or
// *, bracketed parts and the word General. It answers true at the first y, m, d, h or s letter,
// AM/PM or A/P, or one of the CJK date characters. Worked: "yyyy-mm-dd" is true at its first y,
// while "[Red]0.00" and a code whose d is inside quotes are false.
bool isDateFormatCode(std::string_view code) {
  static constexpr std::string_view kCjkDateChars[] = {"年", "月", "日", "时", "時", "分", "秒"};
  for (std::size_t i = 0; i < code.size();) {
    const auto c = static_cast<unsigned char>(code[i]);
    if (c == '"') {
      const auto close = code.find('"', i + 1);
      // An unclosed quote hides the rest of the code.
      i = close == std::string_view::npos ? code.size() : close + 1;
      continue;
    }
    if (c == '\\' || c == '_' || c == '*') {
      // Takes the next character with it, so an escaped letter or a padding or fill character such
      // as the d of a backslash-d never counts as a date letter.
      i += 2;
      continue;
    }
    if (c == '[') {
      const auto close = code.find(']', i + 1);
      const std::string_view inside =
          code.substr(i + 1, (close == std::string_view::npos ? code.size() : close) - i - 1);
      // Elapsed time ([h], [mm], [ss]) is a time; colours, conditions and locales are not.
      if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos)
        return true;
      // Worked: "[h]:mm" is already true at [h], while "[Red]" or "[>100]" is skipped whole.
      i = close == std::string_view::npos ? code.size() : close + 1;
      continue;
    }
    if (code.compare(i, 7, "General") == 0 || code.compare(i, 7, "general") == 0) {
      i += 7;
      continue;
    }
    const char lower = static_cast<char>(std::tolower(c));
    // m counts whether it means month or minute, since either makes the code a date or time
    // format.
    if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's') return true;
    if ((lower == 'a') && (code.compare(i, 5, "AM/PM") == 0 || code.compare(i, 5, "am/pm") == 0 ||
                           code.compare(i, 3, "A/P") == 0 || code.compare(i, 3, "a/p") == 0)) {
      return true;
    }
    if (c >= 0x80) {
      // Tried only at bytes of 0x80 or above, where UTF-8 characters lie; a match needs every byte
      // of the character.
      for (const auto cjk : kCjkDateChars) {
        if (code.compare(i, cjk.size(), cjk) == 0) return true;
      }
    }
    ++i;
  }
  return false;
}

// Keeps the bounds checks of splitReference but drops its $ flags. Worked: "$B$3" gives column 1,
// row 3.
bool parseCellReference(std::string_view ref, std::uint32_t& column, std::uint32_t& row) {
  bool columnAbsolute = false, rowAbsolute = false;
  return splitReference(ref, columnAbsolute, column, rowAbsolute, row);
}

// Copies the formula text one run at a time and moves only A1 references and whole-column or
// whole-row ranges by the offset. Quoted strings and sheet names, bracketed parts, error literals,
// function names and sheet prefixes go through unchanged. Worked: "SUM(Sheet1!A1:$B2)" moved 1 row
// and 2 columns becomes "SUM(Sheet1!C2:$B3)".
std::string shiftFormula(std::string_view f, std::int64_t rows, std::int64_t columns) {
  std::string out;
  out.reserve(f.size() + 8);
  std::size_t i = 0;
  // Copies from the opening quote to its closing one. A doubled quote stays part of the text, and
  // an unclosed quote takes the rest of the formula.
  auto copyQuoted = [&](char quote) {
    const std::size_t start = i++;
    while (i < f.size()) {
      if (f[i] == quote) {
        if (i + 1 < f.size() && f[i + 1] == quote) {
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      ++i;
    }
    out.append(f.substr(start, i - start));
  };
  auto runEnd = [&](std::size_t from) {
    while (from < f.size() && isNameChar(static_cast<unsigned char>(f[from]))) ++from;
    return from;
  };
  while (i < f.size()) {
    const char c = f[i];
    if (c == '"' || c == '\'') {
      copyQuoted(c);
      continue;
    }
    if (c == '[') {
      // Structured references and external book indexes are never moved.
      int depth = 0;
      // Matches nested brackets by depth, so "Table1[[#This Row],[Amount]]" is copied whole.
      const std::size_t start = i;
      while (i < f.size()) {
        if (f[i] == '[') ++depth;
        if (f[i] == ']' && --depth == 0) {
          ++i;
          break;
        }
        ++i;
      }
      out.append(f.substr(start, i - start));
      continue;
    }
    if (c == '#') {
      // Copies an error literal with its letters and a closing ! or ?, so "#REF!" already in the
      // text is not read as a name or reference.
      const std::size_t end = runEnd(i + 1);
      const std::size_t stop = end < f.size() && (f[end] == '!' || f[end] == '?') ? end + 1 : end;
      out.append(f.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (!isNameChar(static_cast<unsigned char>(c))) {
      out.push_back(c);
      ++i;
      continue;
    }
    const std::size_t end = runEnd(i);
    const std::string_view run = f.substr(i, end - i);
    const char next = end < f.size() ? f[end] : '\0';
    // A run before ( is a function name and a run before ! is a sheet name. LOG10( keeps its text
    // even though LOG10 has the shape of a reference.
    if (next == '(' || next == '!') {
      out.append(run);
      i = end;
      continue;
    }
    bool colAbs = false, rowAbs = false;
    std::uint32_t col = 0, row = 0;
    if (splitReference(run, colAbs, col, rowAbs, row)) {
      const auto newCol = moved(col, columns, colAbs, 0, sheets::kMaxColumns - 1);
      const auto newRow = moved(row, rows, rowAbs, 1, sheets::kMaxRows);
      // Either axis leaving the sheet turns the reference into #REF!. Worked: relative "A1" moved
      // by −1 row reaches row 0, so #REF!.
      if (!newCol || !newRow) {
        out += "#REF!";
      } else {
        out += colAbs ? "$" : "";
        out += sheets::columnLetters(static_cast<std::size_t>(*newCol));
        out += rowAbs ? "$" : "";
        out += std::to_string(*newRow);
      }
      i = end;
      continue;
    }
    // Whole columns (A:C) and whole rows (1:3).
    if (next == ':') {
      // Only runs that are not one cell reference reach here, so "1:3" or "A:C" is tried as a line
      // range. When shiftLines gives nothing, the run is copied, and the colon and second part are
      // handled on later passes.
      const std::size_t end2 = runEnd(end + 1);
      if (auto range = shiftLines(run, f.substr(end + 1, end2 - end - 1), rows, columns)) {
        out += *range;
        i = end2;
        continue;
      }
    }
    // Names, numbers such as 1.5 and words such as TRUE are copied as they are.
    out.append(run);
    i = end;
  }
  return out;
}

}  // namespace quillo::intake
