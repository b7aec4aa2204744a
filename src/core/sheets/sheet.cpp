/*
 * Converts the sheet model to and from JSON and names cell types and columns. Writing takes two
 * paths over the same fields: a Json tree from toJson and JSON text from appendJson, plus a sizes
 * record. Reading walks a JsonReader field by field and hands the first refusal up through the row
 * and cell callbacks. One type table serves both directions, so every type name written reads
 * back.
 */
#include "core/sheets/sheet.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/util/json_write.h"

namespace quillo::sheets {
namespace {

// The order must match CellType's declaration, because typeName indexes this array by the enum's
// value and typeFromName casts a found index back.
constexpr std::array<std::string_view, 6> kTypeNames = {"text", "number", "boolean",
                                                        "date", "error",  "formula"};

// A side of a cell or row number, within [low, high].
Result<std::uint32_t> index(const JsonReader& value, std::uint64_t low, std::uint64_t high,
                            std::string_view what) {
  QUILLO_TRY(const auto n, value.unsignedInteger());
  // Both bounds are inclusive. Row numbers pass low 1, so 0 is refused as "invalid value: integer
  // `0`, expected a row number from 1 to 4294967295", while columns pass low 0.
  if (n < low || n > high) {
    return value.refuse("invalid value: integer `" + std::to_string(n) + "`, expected " +
                        std::string(what) + " from " + std::to_string(low) + " to " +
                        std::to_string(high));
  }
  return static_cast<std::uint32_t>(n);
}

}  // namespace

std::string_view typeName(CellType type) { return kTypeNames[static_cast<std::size_t>(type)]; }

std::optional<CellType> typeFromName(std::string_view name) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    // The match is exact and case-sensitive, so "Text" names no type.
    if (kTypeNames[i] == name) return static_cast<CellType>(i);
  }
  return std::nullopt;
}

std::string columnLetters(std::size_t index) {
  std::string letters;
  // Working from index + 1 and taking n - 1 at each step gives digits 1 to 26 with no zero letter.
  // Index 26 gives n 27 and digit 0 (A), then n 1 and digit 0 (A), so "AA". Index 701 gives Z
  // twice.
  std::size_t n = index + 1;
  while (n > 0) {
    const std::size_t digit = (n - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + digit));
    n = (n - 1) / 26;
  }
  return letters;
}

std::string cellAddress(std::uint32_t column, std::uint32_t rowNumber) {
  return columnLetters(column) + std::to_string(rowNumber);
}

Json toJson(const Cell& cell) {
  Json out = objectWithRoom(4);
  out["address"] = cell.address;
  out["column"] = cell.column;
  out["type"] = std::string(typeName(cell.type));
  out["value"] = cell.value;
  return out;
}

Json toJson(const Sheet& sheet) {
  Json rows = Json::array();
  auto& rowItems = rows.get_ref<Json::array_t&>();
  rowItems.reserve(sheet.rows.size());
  for (const auto& row : sheet.rows) {
    Json cells = Json::array();
    auto& cellItems = cells.get_ref<Json::array_t&>();
    cellItems.reserve(row.cells.size());
    for (const auto& cell : row.cells) cellItems.push_back(toJson(cell));
    Json r = objectWithRoom(2);
    r["number"] = row.number;
    r["cells"] = std::move(cells);
    rowItems.push_back(std::move(r));
  }
  Json out = objectWithRoom(3);
  out["name"] = sheet.name;
  out["rows"] = std::move(rows);
  // sourceLines is written only when present, even if empty, because its presence marks a text
  // table. readSheet turns an absent member back into no lines.
  if (sheet.sourceLines) {
    Json lines = Json::array();
    auto& items = lines.get_ref<Json::array_t&>();
    items.reserve(sheet.sourceLines->size());
    for (const auto& line : *sheet.sourceLines) items.emplace_back(line);
    out["sourceLines"] = std::move(lines);
  }
  return out;
}

Json toJson(const std::vector<Sheet>& sheets) {
  Json out = Json::array();
  for (const auto& sheet : sheets) out.push_back(toJson(sheet));
  return out;
}

void appendJson(std::string& out, const Cell& cell) {
  out += "{\"address\":";
  appendJsonString(out, cell.address);
  out += ",\"column\":";
  appendJsonNumber(out, cell.column);
  out += ",\"type\":\"";
  out += typeName(cell.type);
  out += "\",\"value\":";
  appendJsonString(out, cell.value);
  out += '}';
}

void appendJson(std::string& out, const Sheet& sheet) {
  out += "{\"name\":";
  appendJsonString(out, sheet.name);
  out += ",\"rows\":[";
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    const auto& row = sheet.rows[r];
    if (r > 0) out += ',';
    out += "{\"number\":";
    appendJsonNumber(out, row.number);
    out += ",\"cells\":[";
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      if (c > 0) out += ',';
      appendJson(out, row.cells[c]);
    }
    out += "]}";
    reserveJson(out, 256);
  }
  out += ']';
  if (sheet.sourceLines) {
    out += ",\"sourceLines\":";
    appendJsonStrings(out, *sheet.sourceLines);
  }
  out += '}';
}

void appendSizes(std::string& out, const Sheet& sheet) {
  std::size_t cells = 0;
  std::uint32_t columns = 0;
  for (const auto& row : sheet.rows) {
    cells += row.cells.size();
    // Cells ascend by column, so the last one is the row's widest; cells at columns 0 and 3 give
    // 4. rowCount is the number of stored rows, not the highest row number.
    if (!row.cells.empty()) columns = std::max(columns, row.cells.back().column + 1);
  }
  out += "{\"name\":";
  appendJsonString(out, sheet.name);
  out += ",\"rowCount\":";
  appendJsonNumber(out, sheet.rows.size());
  out += ",\"columnCount\":";
  appendJsonNumber(out, columns);
  out += ",\"cellCount\":";
  appendJsonNumber(out, cells);
  out += '}';
}

Result<Cell> readCell(const JsonReader& value) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  Cell cell;
  QUILLO_TRY(cell.address, value.string("address"));
  QUILLO_TRY(const auto column, value.member("column"));
  // Any uint32 column is accepted, and the address string is kept as read without being matched to
  // the column.
  QUILLO_TRY(cell.column, index(column, 0, kMax, "a column index"));
  QUILLO_TRY(const auto type, value.member("type"));
  QUILLO_TRY(const auto typeText, type.string());
  const auto parsed = typeFromName(typeText);
  // The refusal is raised on the type member, so its path ends in .type.
  if (!parsed) return type.refuse("unknown cell type `" + typeText + "`");
  cell.type = *parsed;
  QUILLO_TRY(cell.value, value.string("value"));
  return cell;
}

Result<Sheet> readSheet(const JsonReader& value) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  Sheet sheet;
  QUILLO_TRY(sheet.name, value.string("name"));
  QUILLO_TRY(const auto rows, value.member("rows"));
  if (auto checked = rows.array(); !checked) return errorOf(checked);
  sheet.rows.reserve(rows.json().size());
  // A refusal inside a row ends that row's callback. Any failure eachElement reports makes
  // readSheet return it, so no partly read sheet is handed back.
  auto readRows = rows.eachElement([&](const JsonReader& rowValue) -> Result<Unit> {
    Row row;
    QUILLO_TRY(const auto number, rowValue.member("number"));
    QUILLO_TRY(row.number, index(number, 1, kMax, "a row number"));
    QUILLO_TRY(const auto cells, rowValue.member("cells"));
    if (auto checked = cells.array(); !checked) return errorOf(checked);
    row.cells.reserve(cells.json().size());
    auto readCells = cells.eachElement([&](const JsonReader& cellValue) -> Result<Unit> {
      QUILLO_TRY(auto cell, readCell(cellValue));
      row.cells.push_back(std::move(cell));
      return Unit{};
    });
    if (!readCells) return errorOf(readCells);
    sheet.rows.push_back(std::move(row));
    return Unit{};
  });
  if (!readRows) return errorOf(readRows);
  QUILLO_TRY(const auto lines, value.optionalMember("sourceLines"));
  if (lines) {
    QUILLO_TRY(auto strings, lines->strings());
    sheet.sourceLines = std::move(strings);
  }
  return sheet;
}

}  // namespace quillo::sheets
