// Sheets written as tables of values for the comparison tests.
#pragma once

#include <string>
#include <vector>

#include "core/sheets/sheet.h"

namespace quillo::sheets::sample {

// A sheet from rows of values: "" is no cell, "#5" the number 5, anything else text. Rows are
// numbered from 1; a row of no cells is left out (its number stays used).
inline Sheet grid(const std::string& name, const std::vector<std::vector<std::string>>& rows,
                  bool fromText = false) {
  Sheet sheet;
  sheet.name = name;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    Row row;
    row.number = static_cast<std::uint32_t>(r + 1);
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& v = rows[r][c];
      if (v.empty()) continue;
      const bool number = v[0] == '#';
      row.cells.push_back({cellAddress(static_cast<std::uint32_t>(c), row.number),
                           static_cast<std::uint32_t>(c),
                           number ? CellType::Number : CellType::Text, number ? v.substr(1) : v});
    }
    if (!row.cells.empty()) sheet.rows.push_back(std::move(row));
  }
  if (fromText) sheet.sourceLines = std::vector<std::string>{};
  return sheet;
}

}  // namespace quillo::sheets::sample
