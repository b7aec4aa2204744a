// Commands of the workbook model and its comparison: CSV/TSV text as a sheet, the sheet
// comparison and its labels. Sheets come as records or, for a table version this process read
// and still holds, as {"id", "heldSheets": true}; a released version is refused with the
// lines-not-held code and the caller sends the sheets. Nested records are checked and refused
// with the dispatcher's wording, the field's path in the reason.
#include <cctype>

#include "core/engine/engine_json.h"
#include "core/sheets/compare.h"
#include "core/sheets/text_table.h"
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

Result<SheetList> readSheetList(const std::string& command, const char* arg, const Json& value) {
  SheetList out;
  if (value.is_object()) {
    const auto id = value.find("id");
    const auto flag = value.find("heldSheets");
    if (id == value.end() || !id->is_string() || flag == value.end() || !flag->is_boolean() ||
        !flag->get<bool>()) {
      return fail(invalidArgs(command, arg, "expected sheets or {id, heldSheets: true}"));
    }
    out.held = heldVersionSheets(id->get<std::string>());
    if (!out.held) return linesNotHeld();
    return out;
  }
  if (!value.is_array())
    return fail(invalidArgs(command, arg, describeTypeMismatch(value, ArgKind::Array)));
  out.given.reserve(value.size());
  std::size_t i = 0;
  for (const auto& item : value) {
    auto sheet = sheets::sheetFromJson(item);
    if (!sheet)
      return fail(invalidArgs(command, arg, "[" + std::to_string(i) + "] " + sheet.error()));
    out.given.push_back(std::move(*sheet));
    ++i;
  }
  return out;
}

Result<std::optional<Sheet>> readOptionalSheet(const std::string& command, const char* arg,
                                               const Json& args) {
  const auto it = args.find(arg);
  if (it == args.end() || it->is_null()) return std::optional<Sheet>{};
  auto sheet = sheets::sheetFromJson(*it);
  if (!sheet) return fail(invalidArgs(command, arg, sheet.error()));
  return std::optional<Sheet>(std::move(*sheet));
}

Result<engine::CompareOptions> readOptions(const std::string& command, const Json& args) {
  engine::CompareOptions options;
  const auto it = args.find("options");
  if (it == args.end() || it->is_null()) return options;
  if (!it->is_object())
    return fail(invalidArgs(command, "options", describeTypeMismatch(*it, ArgKind::Object)));
  for (auto [name, target] : {std::pair{"ignoreSpace", &options.ignoreSpace},
                              std::pair{"ignoreCase", &options.ignoreCase}}) {
    const auto f = it->find(name);
    if (f == it->end() || f->is_null()) continue;
    if (!f->is_boolean())
      return fail(invalidArgs(
          command, "options",
          std::string("field `") + name + "`: " + describeTypeMismatch(*f, ArgKind::Bool)));
    *target = f->get<bool>();
  }
  return options;
}

// A cell change entry given by the caller, owning its cells.
struct GivenEntry {
  std::optional<Cell> before, after;
  sheets::CellEntry entry;
};

Result<std::unique_ptr<GivenEntry>> readEntry(const std::string& command, const Json& value) {
  auto out = std::make_unique<GivenEntry>();
  for (auto [name, target] : {std::pair{"before", &out->before}, std::pair{"after", &out->after}}) {
    const auto it = value.find(name);
    if (it == value.end() || it->is_null()) continue;
    auto cell = sheets::cellFromJson(*it);
    if (!cell)
      return fail(
          invalidArgs(command, "entry", std::string("field `") + name + "`: " + cell.error()));
    *target = std::move(*cell);
  }
  out->entry.before = out->before ? &*out->before : nullptr;
  out->entry.after = out->after ? &*out->after : nullptr;
  if (const auto it = value.find("changeIndex"); it != value.end() && !it->is_null()) {
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0))
      return fail(invalidArgs(command, "entry",
                              "field `changeIndex`: " + describeTypeMismatch(*it, ArgKind::UInt)));
    out->entry.changeIndex = it->get<std::size_t>();
  }
  if (const auto it = value.find("segments"); it != value.end() && !it->is_null()) {
    if (!it->is_array())
      return fail(invalidArgs(command, "entry",
                              "field `segments`: " + describeTypeMismatch(*it, ArgKind::Array)));
    std::vector<engine::Segment> segments;
    for (const auto& s : *it) {
      const auto type = s.is_object() ? s.find("type") : s.end();
      const auto text = s.is_object() ? s.find("text") : s.end();
      if (type == s.end() || text == s.end() || !type->is_string() || !text->is_string() ||
          (type->get<std::string>() != "e" && type->get<std::string>() != "d" &&
           type->get<std::string>() != "a")) {
        return fail(
            invalidArgs(command, "entry", "field `segments`: expected {type: e|d|a, text}"));
      }
      segments.push_back({type->get<std::string>()[0], text->get<std::string>()});
    }
    out->entry.segments = std::move(segments);
  }
  return out;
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
              {"options", ArgKind::Object, true}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               const std::string name = "compare_workbooks";
               auto left = readSheetList(name, "leftSheets", args.at("leftSheets"));
               if (!left) return Error{left.error(), left.errorCode()};
               auto right = readSheetList(name, "rightSheets", args.at("rightSheets"));
               if (!right) return Error{right.error(), right.errorCode()};
               auto options = readOptions(name, args);
               if (!options) return fail(options.error());
               return Value{JsonText{sheets::toJsonText(sheets::compareWorkbooks(
                   left->sheets(), right->sheets(), flag(args, "byAddress"), *options))}};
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
               if (!left) return fail(left.error());
               auto right = readOptionalSheet(name, "right", args);
               if (!right) return fail(right.error());
               auto options = readOptions(name, args);
               if (!options) return fail(options.error());
               return Value{JsonText{sheets::toJsonText(
                   sheets::compareSheets(*left ? &**left : nullptr, *right ? &**right : nullptr,
                                         flag(args, "byAddress"), *options))}};
             }});

  table.add({"sheet_to_lines",
             {{"sheet", ArgKind::Any, true}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               auto sheet = readOptionalSheet("sheet_to_lines", "sheet", args);
               if (!sheet) return fail(sheet.error());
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
               const auto it = args.find("cell");
               if (it == args.end() || it->is_null())
                 return Value{Json(sheets::cellValueLabel(nullptr))};
               auto cell = sheets::cellFromJson(*it);
               if (!cell) return fail(invalidArgs("cell_value_label", "cell", cell.error()));
               return Value{Json(sheets::cellValueLabel(&*cell))};
             }});

  table.add({"cell_address_label",
             {{"entry", ArgKind::Object}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               auto entry = readEntry("cell_address_label", args.at("entry"));
               if (!entry) return fail(entry.error());
               return Value{Json(sheets::cellAddressLabel((*entry)->entry))};
             }});

  table.add({"cell_segments",
             {{"entry", ArgKind::Object}, {"wholeRow", ArgKind::Bool}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               auto entry = readEntry("cell_segments", args.at("entry"));
               if (!entry) return fail(entry.error());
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
               auto entry = readEntry("cell_change_key", args.at("entry"));
               if (!entry) return fail(entry.error());
               return Value{Json(sheets::cellChangeKey(
                   args.at("leftId").get<std::string>(), args.at("rightId").get<std::string>(),
                   args.at("sheetName").get<std::string>(), (*entry)->entry))};
             }});
}

}  // namespace quillo::dispatch
