/*
 * Parses CSV or TSV text into a one-sheet workbook in one forward pass. Breaks are normalised
 * first, an optional sep= line picks the separator, and a field-by-field scan builds the cells.
 * Finally the normalised text is split into sourceLines. finishField and finishRow share the
 * current row, column and field.
 */
#include "core/sheets/text_table.h"

namespace quillo::sheets {
namespace {

// So "a\r\nb\rc" becomes "a\nb\nc" before any field or line is read.
std::string normaliseBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Byte length of the UTF-8 sequence a lead byte starts (1 for a stray continuation byte).
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

Sheet parseTextTable(std::string_view input, std::string_view ext) {
  Sheet sheet;
  sheet.name = "Sheet1";
  const std::string text = normaliseBreaks(input);
  const std::string_view all(text);

  std::string separator = ext == "tsv" ? "\t" : ",";
  std::size_t pos = 0;
  const std::size_t firstBreak = all.find('\n');
  const std::string_view firstLine = all.substr(0, firstBreak);
  // The rest of the line must be one UTF-8 character. "sep=；" leaves 3 bytes and its lead byte
  // starts a 3-byte sequence, so it names the separator. "sep=;;" leaves 2 bytes for a 1-byte
  // lead, so it is data.
  if (firstLine.size() > 4 && firstLine.substr(0, 4) == "sep=" &&
      firstLine.size() - 4 == sequenceLength(static_cast<unsigned char>(firstLine[4]))) {
    separator = std::string(firstLine.substr(4));
    pos = firstBreak == std::string_view::npos ? all.size() : firstBreak + 1;
  }

  std::uint32_t rowNumber = 0;
  Row row;
  std::uint32_t column = 0;
  std::string field;
  // An empty field still advances the column, so "a,,c" gives A1 and C1. rowNumber counts finished
  // lines, so the row being built is rowNumber + 1.
  auto finishField = [&] {
    if (!field.empty()) {
      row.cells.push_back(
          Cell{cellAddress(column, rowNumber + 1), column, CellType::Text, std::move(field)});
    }
    field.clear();
    ++column;
  };
  auto finishRow = [&] {
    finishField();
    // Blank lines are counted too, which keeps later rows at their line's number: "a\n\nb" puts b
    // in row 3.
    ++rowNumber;
    if (!row.cells.empty()) {
      row.number = rowNumber;
      sheet.rows.push_back(std::move(row));
    }
    row = Row{};
    column = 0;
  };

  std::size_t rowStart = pos;
  while (pos < all.size()) {
    // One field starts at `pos`.
    if (all[pos] == '"') {
      ++pos;
      while (pos < all.size()) {
        if (all[pos] == '"') {
          if (pos + 1 < all.size() && all[pos + 1] == '"') {
            field.push_back('"');
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        field.push_back(all[pos++]);
      }
    }
    // The unquoted part (or what follows a closing quote) runs to a separator or a break.
    while (pos < all.size() && all[pos] != '\n' &&
           all.compare(pos, separator.size(), separator) != 0) {
      field.push_back(all[pos++]);
    }
    // The field in progress at the end of the text is finished by the final finishRow.
    if (pos >= all.size()) break;
    if (all[pos] == '\n') {
      ++pos;
      finishRow();
      rowStart = pos;
    } else {
      pos += separator.size();
      finishField();
    }
  }
  // The last row, unless the text ended right after a line break.
  if (rowStart < all.size()) finishRow();

  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = all.find('\n', begin);
    lines.emplace_back(all.substr(begin, end == std::string_view::npos ? end : end - begin));
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  sheet.sourceLines = std::move(lines);
  return sheet;
}

}  // namespace quillo::sheets
