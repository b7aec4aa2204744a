// File: workbook_testing.h
//
// Helpers of the workbook readers' tests: a sheet rendered one cell a line, a cell by sheet and
// address, a file's bytes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/sheets/sheet.h"

namespace quillo::intake::testing {

// Every cell of the sheet as "address type value", one per line; each address is checked
// against the cell's row and column.
inline std::string render(const sheets::Sheet& sheet) {
  std::string out;
  for (const auto& row : sheet.rows) {
    for (const auto& cell : row.cells) {
      EXPECT_EQ(cell.address, sheets::cellAddress(cell.column, row.number));
      out +=
          cell.address + " " + std::string(sheets::typeName(cell.type)) + " " + cell.value + "\n";
    }
  }
  return out;
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline const sheets::Cell* cellAt(const std::vector<sheets::Sheet>& book, const std::string& sheet,
                                  const std::string& address) {
  for (const auto& s : book) {
    if (s.name != sheet) continue;
    for (const auto& row : s.rows) {
      for (const auto& cell : row.cells) {
        if (cell.address == address) return &cell;
      }
    }
  }
  return nullptr;
}

}  // namespace quillo::intake::testing
