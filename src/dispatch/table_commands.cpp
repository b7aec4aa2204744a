// Commands of the workbook model and its comparison: CSV/TSV text as a sheet, the sheet
// comparison and its labels. Sheets come as records or, for a table version this process read
// and still holds, as {"id", "heldSheets": true}; a released version is refused with the
// lines-not-held code and the caller sends the sheets. Nested records are read with JsonReader
// (dispatch/args.h) and refused with their place in the dispatcher's wording.
#include <cctype>

#include "core/engine/engine_json.h"
#include "core/sheets/compare.h"
#include "core/sheets/text_table.h"
#include "dispatch/args.h"
#include "dispatch/commands.h"

namespace quillo::dispatch {
namespace {

using sheets::Cell;
using sheets::Sheet;

// Sheets by value or held by the core; `held` keeps the held list alive.
struct SheetList {
  std::shared_ptr<const std::vector<Sheet>> held;
  std::vector<Sheet> given;
  const std::vector<Sheet>& sheets() const { return held ? *held : given; }
};

Result<SheetList> readSheetList(const JsonReader& value) {
  SheetList out;
  if (value.json().is_object()) {
    QUILLO_TRY(const auto id, value.string("id"));
    QUILLO_TRY(const auto held, value.boolean("heldSheets"));
    if (!held) return value.refuseMember("heldSheets", "expected `true` with an id");
    out.held = heldVersionSheets(id);
    if (!out.held) return linesNotHeld();
    return out;
  }
  if (auto checked = value.array(); !checked) return errorOf(checked);
  out.given.reserve(value.json().size());
  auto read = value.eachElement([&](const JsonReader& item) -> Result<Unit> {
    QUILLO_TRY(auto sheet, sheets::readSheet(item));
    out.given.push_back(std::move(sheet));
    return Unit{};
  });
  if (!read) return errorOf(read);
  return out;
}

// An optional argument read with `read`; absent or null answers nothing.
template <class T, class Read>
Result<std::optional<T>> optionalArg(const std::string& command, const Json& args,
                                     const std::string& arg, Read read) {
  if (!args.contains(arg) || args.at(arg).is_null()) return std::optional<T>();
  QUILLO_TRY(auto value, readArg(command, args, arg, read));
  return std::optional<T>(std::move(value));
}

Result<std::optional<Sheet>> readOptionalSheet(const std::string& command, const std::string& arg,
                                               const Json& args) {
  return optionalArg<Sheet>(command, args, arg, sheets::readSheet);
}

// A cell change entry given by the caller, owning its cells.
struct GivenEntry {
  std::optional<Cell> before, after;
  sheets::CellEntry entry;
};

Result<std::unique_ptr<GivenEntry>> readEntry(const JsonReader& value) {
  auto out = std::make_unique<GivenEntry>();
  for (auto [name, target] : {std::pair{"before", &out->before}, std::pair{"after", &out->after}}) {
    QUILLO_TRY(const auto cell, value.optionalMember(name));
    if (!cell) continue;
    QUILLO_TRY(*target, sheets::readCell(*cell));
  }
  out->entry.before = out->before ? &*out->before : nullptr;
  out->entry.after = out->after ? &*out->after : nullptr;
  QUILLO_TRY(const auto changeIndex, value.optionalUnsignedInteger("changeIndex"));
  if (changeIndex) out->entry.changeIndex = static_cast<std::size_t>(*changeIndex);
  QUILLO_TRY(const auto list, value.optionalMember("segments"));
  if (list) {
    std::vector<engine::Segment> segments;
    auto read = list->eachElement([&](const JsonReader& segment) -> Result<Unit> {
      QUILLO_TRY(auto type, segment.string("type"));
      if (type != "e" && type != "d" && type != "a")
        return segment.refuseMember("type", "unknown segment type `" + type + "`");
      QUILLO_TRY(auto text, segment.string("text"));
      segments.push_back({type[0], std::move(text)});
      return Unit{};
    });
    if (!read) return errorOf(read);
    out->entry.segments = std::move(segments);
  }
  return out;
}

Result<std::unique_ptr<GivenEntry>> entryArg(const std::string& command, const Json& args) {
  return readArg(command, args, "entry", readEntry);
}

bool flag(const Json& args, const char* name) {
  const auto it = args.find(name);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

void addTableCommands(CommandTable& table) {
  table.add({"parse_text_table",
             {{"text", ArgKind::String}, {"ext", ArgKind::String}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               std::string ext = args.at("ext").get<std::string>();
               for (auto& c : ext)
                 c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
               return Value{sheets::toJson(
                   sheets::parseTextTable(args.at("text").get_ref<const std::string&>(), ext))};
             }});

  table.add({"compare_workbooks",
             {{"leftSheets", ArgKind::Any},
              {"rightSheets", ArgKind::Any},
              {"byAddress", ArgKind::Bool},
              {"options", ArgKind::Object, true},
              {"sheetNamesOnly", ArgKind::Bool, true}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               const std::string name = "compare_workbooks";
               auto left = readArg(name, args, "leftSheets", readSheetList);
               if (!left) return errorOf(left);
               auto right = readArg(name, args, "rightSheets", readSheetList);
               if (!right) return errorOf(right);
               auto options = optionsArg(name, args);
               if (!options) return errorOf(options);
               // The window holds the sheets it read: with `sheetNamesOnly` they are not sent
               // back inside the comparison.
               const auto sheetsInJson = flag(args, "sheetNamesOnly")
                                             ? sheets::SheetsInJson::NameOnly
                                             : sheets::SheetsInJson::Whole;
               return Value{JsonText{
                   sheets::toJsonText(sheets::compareWorkbooks(left->sheets(), right->sheets(),
                                                               flag(args, "byAddress"), *options),
                                      sheetsInJson)}};
             }});

  table.add({"compare_sheets",
             {{"left", ArgKind::Any, true},
              {"right", ArgKind::Any, true},
              {"byAddress", ArgKind::Bool},
              {"options", ArgKind::Object, true}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               const std::string name = "compare_sheets";
               auto left = readOptionalSheet(name, "left", args);
               if (!left) return errorOf(left);
               auto right = readOptionalSheet(name, "right", args);
               if (!right) return errorOf(right);
               auto options = optionsArg(name, args);
               if (!options) return errorOf(options);
               return Value{JsonText{sheets::toJsonText(
                   sheets::compareSheets(*left ? &**left : nullptr, *right ? &**right : nullptr,
                                         flag(args, "byAddress"), *options))}};
             }});

  table.add({"sheet_to_lines",
             {{"sheet", ArgKind::Any, true}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               auto sheet = readOptionalSheet("sheet_to_lines", "sheet", args);
               if (!sheet) return errorOf(sheet);
               return Value{Json(sheets::sheetToLines(*sheet ? &**sheet : nullptr))};
             }});

  table.add(
      {"column_letters", {{"index", ArgKind::UInt}}, Runs::Inline, [](const Json& args) -> Reply {
         const auto index = args.at("index").get<std::uint64_t>();
         if (index >= (std::uint64_t{1} << 40))
           return fail(invalidArgs("column_letters", "index", "out of range"));
         return Value{Json(sheets::columnLetters(static_cast<std::size_t>(index)))};
       }});

  table.add({"cell_value_label",
             {{"cell", ArgKind::Any, true}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               auto cell = optionalArg<Cell>("cell_value_label", args, "cell", sheets::readCell);
               if (!cell) return errorOf(cell);
               return Value{Json(sheets::cellValueLabel(*cell ? &**cell : nullptr))};
             }});

  table.add({"cell_address_label",
             {{"entry", ArgKind::Object}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               auto entry = entryArg("cell_address_label", args);
               if (!entry) return errorOf(entry);
               return Value{Json(sheets::cellAddressLabel((*entry)->entry))};
             }});

  table.add({"cell_segments",
             {{"entry", ArgKind::Object}, {"wholeRow", ArgKind::Bool}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               auto entry = entryArg("cell_segments", args);
               if (!entry) return errorOf(entry);
               return Value{
                   engine::toJson(sheets::cellSegments((*entry)->entry, flag(args, "wholeRow")))};
             }});

  table.add({"cell_change_key",
             {{"leftId", ArgKind::String},
              {"rightId", ArgKind::String},
              {"sheetName", ArgKind::String},
              {"entry", ArgKind::Object}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               auto entry = entryArg("cell_change_key", args);
               if (!entry) return errorOf(entry);
               return Value{Json(sheets::cellChangeKey(
                   args.at("leftId").get<std::string>(), args.at("rightId").get<std::string>(),
                   args.at("sheetName").get<std::string>(), (*entry)->entry))};
             }});
}

}  // namespace quillo::dispatch
