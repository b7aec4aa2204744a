// File: text_table.h
//
// CSV and TSV text as a one-sheet workbook. Nothing is interpreted: every non-empty field is a
// text cell holding the field exactly (white space included), an empty field makes no cell.
//
// CR LF and lone CR become LF. A first line that is exactly "sep=" and one character names the
// separator and is not data (only in lower case: "SEP=;" is an ordinary row); otherwise the
// separator is "," for csv and a tab for tsv. Rows end at LF (a final LF adds no row). A field
// whose first character is a double quote is quoted: separators and line breaks inside do not
// split, the enclosing quotes are removed and doubled quotes become one; characters after the
// closing quote stay part of the field, and an unclosed quote runs to the end of the text.
// Quotes anywhere else are ordinary characters. The sheet is "Sheet1", with `sourceLines` the
// normalised text split at LF, separator line included.
#pragma once

#include <string_view>

#include "core/sheets/sheet.h"

namespace quillo::sheets {

// `ext` is the file's extension in lower case: "tsv" splits at tabs, anything else at commas.
Sheet parseTextTable(std::string_view text, std::string_view ext);

}  // namespace quillo::sheets
