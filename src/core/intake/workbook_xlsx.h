// File: workbook_xlsx.h
//
// OOXML workbooks (.xlsx, .xlsm) read from their package: the worksheets in workbook order
// (chart, macro and dialog sheets skipped), each cell as a typed display value
// (workbook_values.h for numbers, dates and shared formulas).
//
// Formulas win over values: "=" and the formula text, an array formula's anchor followed by
// " [range]", and every other cell inside an array range "数组公式 [range]". Strings (shared,
// inline or formula results) are text, rich text as its plain text; booleans "TRUE"/"FALSE";
// errors as stored; numbers in a date format dates.
//
// Hostile packages are bounded: the ZIP limits of zip_package.h, no DOCTYPE (so no entity
// expansion), addresses beyond the sheet grid and more than kMaxWorkbookCells cells refused.
// Failures carry a reason for logs and tests; the caller shows the workbook message.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ooxml/zip_package.h"
#include "core/sheets/sheet.h"
#include "core/util/result.h"

namespace quillo::intake {

// A few million cells is far beyond the tables people compare by eye, and the record of each
// cell travels to the web view as JSON; more is refused rather than exhausting memory.
inline constexpr std::size_t kMaxWorkbookCells = 4'000'000;

struct XlsxLimits {
  ooxml::ZipLimits zip;
  std::size_t maxCells = kMaxWorkbookCells;
};

// The workbook's shared strings as plain text (rich text as its runs' text, phonetic guides
// left out), kept in one buffer: a workbook of a million distinct strings holds no million
// small allocations.
class SharedStrings {
 public:
  std::size_t size() const { return ends_.size(); }
  std::string_view at(std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(begin, ends_[index] - begin);
  }
  void add(std::string_view item) {
    text_ += item;
    ends_.push_back(text_.size());
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

// The shared strings part read as a stream, or a reason.
Result<SharedStrings> readSharedStrings(std::string_view xml);

Result<std::vector<sheets::Sheet>> readXlsx(std::span<const std::uint8_t> bytes,
                                            const XlsxLimits& limits);
inline Result<std::vector<sheets::Sheet>> readXlsx(std::span<const std::uint8_t> bytes) {
  return readXlsx(bytes, XlsxLimits{});
}

}  // namespace quillo::intake
