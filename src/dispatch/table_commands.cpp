// Commands of the workbook model and its comparison: CSV/TSV text as a sheet, the sheet
// comparison and its labels. Sheets come as records or, for a table version this process read
// and still holds, as {"id", "heldSheets": true}; a released version is refused with the
// lines-not-held code and the caller sends the sheets. Nested records are read with JsonReader
// (dispatch/args.h) and refused with their place in the dispatcher's wording.
//
// A view of a large workbook keeps its comparison here (`workbook_comparison`) and asks for
// pages of rows (`sheet_rows`) and for find hits (`find_sheet_cells`) by the comparison's
// token; a token no longer held is refused with the comparison-not-held code and the view
// asks for the comparison again.
#include <algorithm>
#include <cctype>
#include <list>
#include <mutex>

#include "core/engine/engine_json.h"
#include "core/sheets/compare.h"
#include "core/sheets/comparison_view.h"
#include "core/sheets/text_table.h"
#include "core/util/json_write.h"
#include "dispatch/args.h"
#include "dispatch/commands.h"

namespace quillo::dispatch {
namespace {

using sheets::Cell;
using sheets::Sheet;

// Sheets by value or held by the core; `held` keeps the held list alive.
struct SheetList {
  // Set only for an `{id, heldSheets: true}` side; `given` then stays empty, and it is the other
  // way round for sheets sent as an array.
  std::shared_ptr<const std::vector<Sheet>> held;
  std::vector<Sheet> given;
  // Both `compare_workbooks` and `workbook_comparison` read the sheets through this accessor, so
  // they need not know which form the caller used.
  const std::vector<Sheet>& sheets() const { return held ? *held : given; }
};

// An object must carry a string `id` and `heldSheets: true`; `false` is refused with the member's
// path, and an id the core does not hold answers the lines-not-held code so the caller sends the
// sheets by value. Anything else must be an array of sheets, each read by `readSheet`.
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
  // A value that is neither object nor array, such as the string "x", is refused here with
  // "expected a sequence".
  if (auto checked = value.array(); !checked) return errorOf(checked);
  out.given.reserve(value.json().size());
  // The first element that fails stops the walk, and its error carries the element's index in the
  // path (as in `leftSheets[0]: missing field`).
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
  // Absent and null both give an empty optional with no error; any other value goes through
  // `readArg`, which puts the reader's error in the dispatcher's wording.
  if (!args.contains(arg) || args.at(arg).is_null()) return std::optional<T>();
  QUILLO_TRY(auto value, readArg(command, args, arg, read));
  return std::optional<T>(std::move(value));
}

// An empty result is handed on by the commands as a null sheet pointer.
Result<std::optional<Sheet>> readOptionalSheet(const std::string& command, const std::string& arg,
                                               const Json& args) {
  return optionalArg<Sheet>(command, args, arg, sheets::readSheet);
}

// A cell change entry given by the caller, owning its cells.
struct GivenEntry {
  // `entry` keeps raw pointers into these two members, which is why `readEntry` returns the struct
  // on the heap: moving the `unique_ptr` leaves the cells where they were, so the pointers stay
  // valid.
  std::optional<Cell> before, after;
  sheets::CellEntry entry;
};

// `before` and `after` are each optional, and a side that is left out stays a null pointer in the
// entry. `changeIndex` and `segments` are set only when given, so an absent field keeps the
// entry's default value.
Result<std::unique_ptr<GivenEntry>> readEntry(const JsonReader& value) {
  auto out = std::make_unique<GivenEntry>();
  // Binding a pair of a member name and a target lets one body read both cells.
  for (auto [name, target] : {std::pair{"before", &out->before}, std::pair{"after", &out->after}}) {
    QUILLO_TRY(const auto cell, value.optionalMember(name));
    if (!cell) continue;
    QUILLO_TRY(*target, sheets::readCell(*cell));
  }
  // The pointers are taken only after both cells are read, so they point at final values, and they
  // live as long as this GivenEntry.
  out->entry.before = out->before ? &*out->before : nullptr;
  out->entry.after = out->after ? &*out->after : nullptr;
  // Only an unsigned integer is accepted; 1.5 is refused with "expected u64" at
  // `entry.changeIndex`.
  QUILLO_TRY(const auto changeIndex, value.optionalUnsignedInteger("changeIndex"));
  if (changeIndex) out->entry.changeIndex = static_cast<std::size_t>(*changeIndex);
  QUILLO_TRY(const auto list, value.optionalMember("segments"));
  if (list) {
    std::vector<engine::Segment> segments;
    auto read = list->eachElement([&](const JsonReader& segment) -> Result<Unit> {
      QUILLO_TRY(auto type, segment.string("type"));
      // Only the three one-letter types are taken, and any other type is refused with the
      // segment's index in the path.
      if (type != "e" && type != "d" && type != "a")
        return segment.refuseMember("type", "unknown segment type `" + type + "`");
      QUILLO_TRY(auto text, segment.string("text"));
      // The type has just been checked to be one character, so its first char is the whole type.
      segments.push_back({type[0], std::move(text)});
      return Unit{};
    });
    if (!read) return errorOf(read);
    // An empty `segments` array gives an empty list, which is not the same as leaving the field
    // out.
    out->entry.segments = std::move(segments);
  }
  return out;
}

Result<std::unique_ptr<GivenEntry>> entryArg(const std::string& command, const Json& args) {
  return readArg(command, args, "entry", readEntry);
}

// A missing flag, a non-boolean one and `false` all read as false; a wrong type is not reported as
// an error.
bool flag(const Json& args, const char* name) {
  const auto it = args.find(name);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

// A comparison kept for a view, with the sheets it points into.
struct HeldBook {
  // Kept beside the comparisons so that the sheets these point into live exactly as long as the
  // book.
  SheetList left, right;
  std::vector<sheets::SheetComparison> sheets;
};

// The comparisons views asked for most recently, by token. A comparison of a large sheet is
// big, so few are kept; a view whose token was dropped asks again.
class HeldBooks {
 public:
  // With four kept, a fifth distinct token pushes out whichever was found or kept least recently.
  static constexpr std::size_t kKept = 4;

  // A linear search over at most four entries; a hit is moved to the front. The shared_ptr lets a
  // request keep using a book even if it is evicted meanwhile.
  std::shared_ptr<const HeldBook> find(const std::string& token) {
    const std::scoped_lock lock(mutex_);
    for (auto it = books_.begin(); it != books_.end(); ++it) {
      if (it->first != token) continue;
      // `splice` moves the node without invalidating `it`, so `it->second` is still the found
      // entry.
      books_.splice(books_.begin(), books_, it);
      return it->second;
    }
    return nullptr;
  }

  // Any entry with the same token is removed first, so each token appears at most once. The new
  // book goes to the front, and the back, the least recently used, is dropped when the list holds
  // more than `kKept`.
  void keep(const std::string& token, std::shared_ptr<const HeldBook> book) {
    const std::scoped_lock lock(mutex_);
    books_.remove_if([&](const auto& entry) { return entry.first == token; });
    books_.emplace_front(token, std::move(book));
    if (books_.size() > kKept) books_.pop_back();
  }

  // Serials start at 1 and each call returns a new one under the same lock, so two callers never
  // get the same serial.
  std::uint64_t nextSerial() {
    const std::scoped_lock lock(mutex_);
    return ++serial_;
  }

 private:
  std::mutex mutex_;
  std::list<std::pair<std::string, std::shared_ptr<const HeldBook>>> books_;
  std::uint64_t serial_ = 0;
};

// A function-local static built on first use and shared by every caller; its mutex guards the list
// and the serial.
HeldBooks& heldBooks() {
  static HeldBooks books;
  return books;
}

// The refusal carries `kComparisonNotHeldCode`, so the view can tell a dropped token from other
// errors and ask for the comparison again.
Result<std::shared_ptr<const HeldBook>> heldBookArg(const std::string& command, const Json& args) {
  auto book = heldBooks().find(args.at("comparison").get<std::string>());
  if (!book)
    return Error{invalidArgs(command, "comparison", "not held (compare again)"),
                 kComparisonNotHeldCode};
  return book;
}

// The id of a side the core holds, or null for sheets given by value.
Json heldId(const Json& side) {
  // This is called only after `readSheetList` accepted the side, so an object here has already had
  // its id and `heldSheets: true` checked.
  return side.is_object() && side.contains("id") ? side.at("id") : Json(nullptr);
}

// Find hits of one query; more are not answered (a one-letter query in a huge sheet).
constexpr std::size_t kMaxFindHits = 1000000;

}  // namespace

// Each command lists its arguments with their kinds; those marked `true` may be left out, as the
// tests do with `options` and `sheetNamesOnly`.
void addTableCommands(CommandTable& table) {
  table.add({"parse_text_table",
             {{"text", ArgKind::String}, {"ext", ArgKind::String}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               // The extension is lowercased ASCII-wise, so "CSV" and "csv" parse the same.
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
               // The command's name goes into every argument error so that the message can say
               // which command refused.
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
               // The comparison is written straight to JSON text instead of being built as a Json
               // tree.
               return Value{JsonText{
                   sheets::toJsonText(sheets::compareWorkbooks(left->sheets(), right->sheets(),
                                                               flag(args, "byAddress"), *options),
                                      sheetsInJson)}};
             }});

  table.add({"workbook_comparison",
             {{"leftSheets", ArgKind::Any},
              {"rightSheets", ArgKind::Any},
              {"byAddress", ArgKind::Bool},
              {"options", ArgKind::Object, true}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               // Unlike `compare_workbooks`, this command keeps the comparison and answers only
               // its token and a summary of each sheet; the rows come later through `sheet_rows`.
               const std::string name = "workbook_comparison";
               auto left = readArg(name, args, "leftSheets", readSheetList);
               if (!left) return errorOf(left);
               auto right = readArg(name, args, "rightSheets", readSheetList);
               if (!right) return errorOf(right);
               auto options = optionsArg(name, args);
               if (!options) return errorOf(options);
               const bool byAddress = flag(args, "byAddress");
               // Held versions name their comparison, so a view asking again finds it kept;
               // sheets given by value get a token of their own.
               const Json leftId = heldId(args.at("leftSheets"));
               const Json rightId = heldId(args.at("rightSheets"));
               // For two held sides the key is, for example, ["book","v1","v2",false,false,false],
               // so the same versions, matching mode and two option flags give the same token, and
               // a change in any of them gives another one.
               Json key = Json::array(
                   {"book", leftId, rightId, byAddress, options->ignoreSpace, options->ignoreCase});
               // Any side sent by value gets a fresh serial, so its token is never found again:
               // each such call compares anew and takes a slot in the list.
               if (leftId.is_null() || rightId.is_null()) key.push_back(heldBooks().nextSerial());
               const std::string token = dumpCompact(key);
               // A hit reuses the kept comparison and moves it to the front; the sheets just read
               // are then dropped unused.
               auto book = heldBooks().find(token);
               if (!book) {
                 auto made = std::make_shared<HeldBook>();
                 // The sides are moved into the book before comparing, so the comparisons point
                 // into the book's own sheets rather than into locals that end with the handler.
                 made->left = std::move(*left);
                 made->right = std::move(*right);
                 made->sheets = sheets::compareWorkbooks(made->left.sheets(), made->right.sheets(),
                                                         byAddress, *options);
                 book = made;
                 // The lock is not held between `find` and `keep`, so two identical requests can
                 // both compute; the later `keep` replaces the earlier entry.
                 heldBooks().keep(token, book);
               }
               std::string out = "{\"comparison\":";
               // The token is itself JSON text with quotes, so it is escaped as a string value.
               appendJsonString(out, token);
               out += ",\"sheets\":[";
               for (std::size_t i = 0; i < book->sheets.size(); ++i) {
                 if (i > 0) out += ',';
                 sheets::appendSummary(out, book->sheets[i]);
               }
               out += "]}";
               return Value{JsonText{std::move(out)}};
             }});

  table.add({"sheet_rows",
             {{"comparison", ArgKind::String},
              {"sheet", ArgKind::UInt},
              {"from", ArgKind::UInt},
              {"count", ArgKind::UInt},
              {"changedOnly", ArgKind::Bool}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               auto book = heldBookArg("sheet_rows", args);
               if (!book) return errorOf(book);
               const auto sheet = args.at("sheet").get<std::uint64_t>();
               // A sheet index past the comparison's sheets is refused with a plain argument error
               // and no not-held code.
               if (sheet >= (*book)->sheets.size())
                 return fail(invalidArgs("sheet_rows", "sheet", "no such sheet"));
               // Positions past any sheet's rows answer no rows.
               const auto clamp = [](std::uint64_t n) {
                 // Clamping to `kMaxRows` makes any UInt fit `size_t`; a huge `from` then lies
                 // past every row and the page is empty.
                 return static_cast<std::size_t>(std::min<std::uint64_t>(n, sheets::kMaxRows));
               };
               std::string out;
               sheets::appendRowsPage(out, (*book)->sheets[sheet], flag(args, "changedOnly"),
                                      clamp(args.at("from").get<std::uint64_t>()),
                                      clamp(args.at("count").get<std::uint64_t>()));
               return Value{JsonText{std::move(out)}};
             }});

  table.add({"find_sheet_cells",
             {{"comparison", ArgKind::String},
              {"query", ArgKind::String},
              {"changedOnly", ArgKind::Bool}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               auto book = heldBookArg("find_sheet_cells", args);
               if (!book) return errorOf(book);
               // The search runs over every sheet of the kept comparison and stops at
               // `kMaxFindHits`.
               const auto hits = sheets::findCells((*book)->sheets,
                                                   args.at("query").get_ref<const std::string&>(),
                                                   flag(args, "changedOnly"), kMaxFindHits);
               // Five numbers per hit: sheet, position (-1 in the header), column, start, end.
               std::string out = "[";
               for (std::size_t i = 0; i < hits.size(); ++i) {
                 const auto& hit = hits[i];
                 if (i > 0) out += ',';
                 // The hits are one flat array, five numbers each; for one hit it is, for example,
                 // [0,1,1,2,4].
                 out += std::to_string(hit.sheet) + ',' + std::to_string(hit.position) + ',' +
                        std::to_string(hit.column) + ',' + std::to_string(hit.start) + ',' +
                        std::to_string(hit.end);
               }
               out += ']';
               return Value{JsonText{std::move(out)}};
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
               // A side that is absent or null reaches `compareSheets` as a null pointer; the
               // pointers are only valid inside this call.
               return Value{JsonText{sheets::toJsonText(
                   sheets::compareSheets(*left ? &**left : nullptr, *right ? &**right : nullptr,
                                         flag(args, "byAddress"), *options))}};
             }});

  // The sheet given by value, or named in a version the core holds ({version, name}: a name
  // the version lacks is no sheet, as null is).
  table.add({"sheet_to_lines",
             {{"sheet", ArgKind::Any, true},
              {"version", ArgKind::String, true},
              {"name", ArgKind::String, true}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               // A string `version` wins over `sheet`; a non-string `version` falls through to the
               // by-value path.
               if (args.contains("version") && args.at("version").is_string()) {
                 const auto held = heldVersionSheets(args.at("version").get<std::string>());
                 if (!held) return linesNotHeld();
                 // A missing or non-string `name` is searched as the empty string.
                 const std::string name = args.contains("name") && args.at("name").is_string()
                                              ? args.at("name").get<std::string>()
                                              : std::string();
                 const auto found = std::find_if(held->begin(), held->end(),
                                                 [&](const Sheet& s) { return s.name == name; });
                 // No sheet with that name gives a null pointer, the same answer as a null
                 // `sheet`.
                 return Value{Json(sheets::sheetToLines(found != held->end() ? &*found : nullptr))};
               }
               auto sheet = readOptionalSheet("sheet_to_lines", "sheet", args);
               if (!sheet) return errorOf(sheet);
               return Value{Json(sheets::sheetToLines(*sheet ? &**sheet : nullptr))};
             }});

  table.add(
      {"column_letters", {{"index", ArgKind::UInt}}, Runs::Inline, [](const Json& args) -> Reply {
         const auto index = args.at("index").get<std::uint64_t>();
         // Indices from 2^40 up are refused before the cast to `size_t`; 0-based, so 27 gives
         // "AB".
         if (index >= (std::uint64_t{1} << 40))
           return fail(invalidArgs("column_letters", "index", "out of range"));
         return Value{Json(sheets::columnLetters(static_cast<std::size_t>(index)))};
       }});

  table.add({"cell_value_label",
             {{"cell", ArgKind::Any, true}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               // A null cell is allowed and gets the label for no value.
               auto cell = optionalArg<Cell>("cell_value_label", args, "cell", sheets::readCell);
               if (!cell) return errorOf(cell);
               return Value{Json(sheets::cellValueLabel(*cell ? &**cell : nullptr))};
             }});

  table.add({"cell_address_label",
             {{"entry", ArgKind::Object}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               // `entry` owns the cells its pointers name, so `(*entry)->entry` stays valid
               // through the call.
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
               // The key is built from both ids, the sheet's name and the entry's addresses, as
               // the test shows.
               return Value{Json(sheets::cellChangeKey(
                   args.at("leftId").get<std::string>(), args.at("rightId").get<std::string>(),
                   args.at("sheetName").get<std::string>(), (*entry)->entry))};
             }});
}

}  // namespace quillo::dispatch
