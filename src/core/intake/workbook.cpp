/*
 * Chooses the reader for a table file. Names ending in csv or tsv go to the text decoder and
 * delimited-text parser and yield one sheet. Other names are sorted by their leading bytes into
 * the OOXML or legacy binary reader.
 */
#include "core/intake/workbook.h"

#include <algorithm>

#include "core/intake/families.h"
#include "core/intake/text_decode.h"
#include "core/intake/workbook_xls.h"
#include "core/intake/workbook_xlsx.h"
#include "core/sheets/text_table.h"

namespace quillo::intake {

std::string workbookMessage(std::string_view name) {
  return "无法读取「" + std::string(name) +
         "」的 Excel 工作簿，请确认文件可打开且未加密，或另存为 .xlsx 后重试";
}

Result<std::vector<sheets::Sheet>> readWorkbook(std::span<const std::uint8_t> bytes,
                                                std::string_view name) {
  const std::string ext = fileExtension(name);
  // The test shows "T.CSV" taking this path as well, and the decoder's refusal reaches the caller
  // unchanged.
  if (ext == "csv" || ext == "tsv") {
    auto text = decodeTextFile(bytes, name);
    if (!text) return fail(text.error());
    std::vector<sheets::Sheet> out;
    out.push_back(sheets::parseTextTable(*text, ext));
    return out;
  }
  static constexpr std::uint8_t kZip[] = {0x50, 0x4B, 0x03, 0x04};
  // Inputs shorter than four bytes never take the package path.
  if (bytes.size() >= 4 && std::equal(kZip, kZip + 4, bytes.begin())) {
    auto sheets = readXlsx(bytes);
    // A failed package read is not retried as a legacy one; its own error is dropped in favour of
    // the workbook message below.
    if (sheets) return sheets;
  } else if (isOleCompoundFile(bytes) || isBareBiffStream(bytes)) {
    auto sheets = readXls(bytes);
    if (sheets) return sheets;
  }
  // Reached when the chosen reader refuses the bytes or they match neither leading-byte form.
  return fail(workbookMessage(name));
}

}  // namespace quillo::intake
