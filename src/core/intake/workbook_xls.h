// File: workbook_xls.h
//
// Legacy Excel workbooks (.xls): an OLE compound file holding a "Workbook" (BIFF8) or "Book"
// (BIFF5/7) stream, or a bare BIFF2–BIFF8 stream, read into the same sheets as the .xlsx
// reader gives (workbook_values.h for numbers and dates).
//
// - Worksheets in workbook order; chart, macro, dialog and module sheets are skipped, and a
//   workbook without a worksheet is refused. A bare BIFF2–4 worksheet is one sheet "Sheet1".
// - Text is decoded from the CODEPAGE record's code page (BIFF2–5) or BIFF8's Unicode strings;
//   shared strings may run across CONTINUE records.
// - Every cell record kind: numbers (NUMBER, RK, MULRK, BIFF2 INTEGER) as numbers, or dates
//   when their XF's number format is a date format (built-in or custom, the 1904 system of
//   DATEMODE honoured); strings (LABEL, LABELSST, RSTRING) as text; BOOLERR as booleans or
//   errors; blanks make no cell.
// - Formulas are "=" and their decompiled text (workbook_xls_formula.h); a shared formula's
//   cells each get their own text; an array's anchor adds " [range]" and its other cells are
//   "数组公式 [range]"; a data table's cells keep their cached values, since the table has no
//   formula text. A formula the decompiler cannot write shows
//   "=（无法还原的公式，结果 {cached result}）", so that two different ones still differ.
// - An encrypted workbook (FILEPASS) is refused.
//
// Hostile files are bounded: the stream is never larger than the file, records are read within
// their lengths, strings within their records, and more than `maxCells` cells are refused.
// Failures carry a reason for logs and tests; the caller shows the workbook message.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/intake/workbook_xlsx.h"
#include "core/sheets/sheet.h"
#include "core/util/result.h"

namespace quillo::intake {

// The first bytes of the two legacy forms.
bool isOleCompoundFile(std::span<const std::uint8_t> bytes);
bool isBareBiffStream(std::span<const std::uint8_t> bytes);

Result<std::vector<sheets::Sheet>> readXls(std::span<const std::uint8_t> bytes,
                                           std::size_t maxCells = kMaxWorkbookCells);

// The BIFF stream of a legacy workbook: the workbook stream of an OLE compound file, or the
// bytes themselves when they are a bare stream.
Result<std::vector<std::uint8_t>> biffStream(std::span<const std::uint8_t> bytes);

}  // namespace quillo::intake
