#include "core/sheets/sheet.h"

#include <array>
#include <limits>

#include "core/util/json_write.h"

namespace quillo::sheets {
namespace {

constexpr std::array<std::string_view, 6> kTypeNames = {"text", "number", "boolean",
                                                        "date", "error",  "formula"};

std::string kindOf(const Json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return "a boolean";
  if (value.is_number()) return "a number";
  if (value.is_string()) return "a string";
  if (value.is_array()) return "an array";
  return "an object";
}

Error wrongType(const std::string& path, const char* expected, const Json& value) {
  return fail("field `" + path + "`: expected " + expected + ", got " + kindOf(value));
}

// The member `name` of `object`, or the failure naming `path`.
Result<const Json*> member(const Json& object, const char* name, const std::string& path) {
  const auto it = object.find(name);
  if (it == object.end()) return fail("missing field `" + path + name + "`");
  return &*it;
}

Result<std::uint32_t> index(const Json& value, const std::string& path, std::uint32_t low,
                            std::uint32_t high) {
  if (!value.is_number_integer() && !value.is_number_unsigned())
    return wrongType(path, "an integer", value);
  const auto n = value.get<std::int64_t>();
  if (n < low || n > high)
    return fail("field `" + path + "`: " + std::to_string(n) + " is out of range");
  return static_cast<std::uint32_t>(n);
}

Result<Cell> readCell(const Json& value, const std::string& path) {
  if (!value.is_object()) return wrongType(path.empty() ? "cell" : path, "an object", value);
  const std::string prefix = path.empty() ? "" : path + ".";
  Cell cell;
  auto address = member(value, "address", prefix);
  if (!address) return fail(address.error());
  if (!(*address)->is_string()) return wrongType(prefix + "address", "a string", **address);
  cell.address = (*address)->get<std::string>();
  auto column = member(value, "column", prefix);
  if (!column) return fail(column.error());
  auto columnIndex =
      index(**column, prefix + "column", 0, std::numeric_limits<std::uint32_t>::max());
  if (!columnIndex) return fail(columnIndex.error());
  cell.column = *columnIndex;
  auto type = member(value, "type", prefix);
  if (!type) return fail(type.error());
  if (!(*type)->is_string()) return wrongType(prefix + "type", "a string", **type);
  const auto parsed = typeFromName((*type)->get_ref<const std::string&>());
  if (!parsed)
    return fail("field `" + prefix + "type`: unknown cell type `" + (*type)->get<std::string>() +
                "`");
  cell.type = *parsed;
  auto text = member(value, "value", prefix);
  if (!text) return fail(text.error());
  if (!(*text)->is_string()) return wrongType(prefix + "value", "a string", **text);
  cell.value = (*text)->get<std::string>();
  return cell;
}

}  // namespace

std::string_view typeName(CellType type) { return kTypeNames[static_cast<std::size_t>(type)]; }

std::optional<CellType> typeFromName(std::string_view name) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == name) return static_cast<CellType>(i);
  }
  return std::nullopt;
}

std::string columnLetters(std::size_t index) {
  std::string letters;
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

Result<Cell> cellFromJson(const Json& value) { return readCell(value, ""); }

Result<Sheet> sheetFromJson(const Json& value) {
  if (!value.is_object()) return wrongType("sheet", "an object", value);
  Sheet sheet;
  auto name = member(value, "name", "");
  if (!name) return fail(name.error());
  if (!(*name)->is_string()) return wrongType("name", "a string", **name);
  sheet.name = (*name)->get<std::string>();
  auto rows = member(value, "rows", "");
  if (!rows) return fail(rows.error());
  if (!(*rows)->is_array()) return wrongType("rows", "an array", **rows);
  sheet.rows.reserve((*rows)->size());
  std::size_t r = 0;
  for (const auto& rowValue : **rows) {
    const std::string path = "rows[" + std::to_string(r++) + "]";
    if (!rowValue.is_object()) return wrongType(path, "an object", rowValue);
    Row row;
    auto number = member(rowValue, "number", path + ".");
    if (!number) return fail(number.error());
    auto n = index(**number, path + ".number", 1, std::numeric_limits<std::uint32_t>::max());
    if (!n) return fail(n.error());
    row.number = *n;
    auto cells = member(rowValue, "cells", path + ".");
    if (!cells) return fail(cells.error());
    if (!(*cells)->is_array()) return wrongType(path + ".cells", "an array", **cells);
    row.cells.reserve((*cells)->size());
    std::size_t c = 0;
    for (const auto& cellValue : **cells) {
      auto cell = readCell(cellValue, path + ".cells[" + std::to_string(c++) + "]");
      if (!cell) return fail(cell.error());
      row.cells.push_back(std::move(*cell));
    }
    sheet.rows.push_back(std::move(row));
  }
  if (const auto it = value.find("sourceLines"); it != value.end() && !it->is_null()) {
    if (!it->is_array()) return wrongType("sourceLines", "an array", *it);
    std::vector<std::string> lines;
    lines.reserve(it->size());
    for (const auto& line : *it) {
      if (!line.is_string()) return wrongType("sourceLines", "strings", line);
      lines.push_back(line.get<std::string>());
    }
    sheet.sourceLines = std::move(lines);
  }
  return sheet;
}

}  // namespace quillo::sheets
