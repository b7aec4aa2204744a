// File: workbook.h
//
// Table files (.xlsx, .xls, .csv, .tsv) as sheets of typed cells (core/sheets/sheet.h).
//
// The extension chooses the path: csv and tsv are decoded as text (text_decode.h, whose
// refusals pass unchanged) and split by core/sheets/text_table.h; anything else is judged by
// its first bytes — a ZIP package is an OOXML workbook, an OLE compound file or a bare BIFF
// stream a legacy one — and every failure there is the workbook message naming the file:
// "无法读取「{name}」的 Excel 工作簿，请确认文件可打开且未加密，或另存为 .xlsx 后重试".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/sheets/sheet.h"
#include "core/util/result.h"

namespace quillo::intake {

Result<std::vector<sheets::Sheet>> readWorkbook(std::span<const std::uint8_t> bytes,
                                                std::string_view name);

std::string workbookMessage(std::string_view name);

}  // namespace quillo::intake
