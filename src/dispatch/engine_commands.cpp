// Commands of the comparison engine: each engine operation under its snake_case name, taking
// the operation's argument names and answering its records field for field. All are pure
// computations and run on the worker pool. Nested records are read with JsonReader
// (dispatch/args.h) and refused with their place in the dispatcher's wording.
#include <charconv>

#include "core/engine/engine_json.h"
#include "dispatch/args.h"
#include "dispatch/commands.h"

namespace quillo::dispatch {

namespace {

using engine::AlignRow;

// The strings of an array the dispatcher has checked, moved out of the call's arguments.
std::vector<std::string> takeStrings(Json& array) {
  std::vector<std::string> out;
  out.reserve(array.size());
  // get_ref throws unless the element is a string, so callers check the array first. The moves
  // leave its strings moved-from, so the array must not be read again.
  for (auto& item : array) out.push_back(std::move(item.get_ref<std::string&>()));
  return out;
}

// A side gives its lines, or with `heldLines: true` and no lines names a version this process
// read and still holds, so a big text need not travel back. A version no longer held is
// refused with kLinesNotHeld, and the caller sends the lines instead.
// The lines are moved out of the call's arguments (`value`, the JSON `side` reads), not copied.
Result<engine::Side> readSide(const JsonReader& side, Json& value) {
  // Fields are read in the order id, lines, heldLines, and each QUILLO_TRY hands back the first
  // refusal. So a side without an id is refused before its lines are looked at, and a non-boolean
  // heldLines is refused even when lines are given.
  engine::Side out;
  QUILLO_TRY(out.id, side.string("id"));
  QUILLO_TRY(auto lines, side.optionalMember("lines"));
  QUILLO_TRY(auto held, side.optionalBoolean("heldLines"));
  // Given lines win over heldLines; with neither, the side keeps an empty line list.
  if (lines) {
    // The check runs before takeStrings, which needs every element to be a string; a bad element
    // is refused with its index, as in "left.lines[1]".
    if (auto checked = lines->stringArray(); !checked) return errorOf(checked);
    // The reader `lines` and value.at("lines") are the same array, so the strings just checked are
    // the ones moved out.
    out.lines = takeStrings(value.at("lines"));
  } else if (held.value_or(false)) {
    auto heldLines = heldVersionLines(out.id);
    // A version this process no longer holds is refused, so the caller resends the lines.
    if (!heldLines) return linesNotHeld();
    out.lines = *heldLines;
  }
  return out;
}

Result<std::vector<engine::Segment>> readSegments(const JsonReader& list) {
  std::vector<engine::Segment> out;
  // A refused element ends the read, and the refusal comes back with its place, such as
  // "mergedSegs[1]".
  auto read = list.eachElement([&](const JsonReader& segment) -> Result<Unit> {
    QUILLO_TRY(auto type, segment.string("type"));
    // The type is checked before the text, so {"type": "x"} with no text is refused for its type.
    if (type != "e" && type != "d" && type != "a")
      return segment.refuse("unknown segment type `" + type + "`");
    QUILLO_TRY(auto text, segment.string("text"));
    // Only the type's single letter is kept as the segment's code.
    out.push_back({type[0], std::move(text)});
    return Unit{};
  });
  if (!read) return errorOf(read);
  return out;
}

// The rows of a pair diff given by the caller; only the fields the consumers read.
Result<std::vector<AlignRow>> readPairRows(const JsonReader& pairDiff) {
  std::vector<AlignRow> rows;
  QUILLO_TRY(auto list, pairDiff.member("rows"));
  auto read = list.eachElement([&](const JsonReader& r) -> Result<Unit> {
    QUILLO_TRY(auto kind, r.string("kind"));
    if (kind != "s" && kind != "d" && kind != "a" && kind != "m")
      return r.refuse("unknown row kind `" + kind + "`");
    // All optional fields start empty. The index fields take only non-negative integers, so a
    // leftIdx of -1 is refused with "expected u64".
    AlignRow row{kind[0], std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    QUILLO_TRY(row.leftIdx, r.optionalUnsignedInteger("leftIdx"));
    QUILLO_TRY(row.rightIdx, r.optionalUnsignedInteger("rightIdx"));
    QUILLO_TRY(row.changeIdx, r.optionalUnsignedInteger("changeIdx"));
    QUILLO_TRY(auto merged, r.optionalMember("mergedSegs"));
    if (merged) {
      QUILLO_TRY(auto segments, readSegments(*merged));
      // A merged row's segments go into the inline diff's third part; the first two parts stay
      // empty.
      row.inlineDiff = engine::InlineDiff{{}, {}, std::move(segments)};
    }
    rows.push_back(std::move(row));
    return Unit{};
  });
  if (!read) return errorOf(read);
  return rows;
}

// A line index written as an object key ("0", "12").
std::optional<std::size_t> lineIndexKey(std::string_view key) {
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
  // from_chars reads the longest run of digits. Requiring `end` to reach the key's end refuses
  // "1x", the error check refuses "x1" and values too large for size_t, and an empty key is
  // refused outright.
  if (key.empty() || error != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return index;
}

// Line index → integer, for headings and paragraph numbers.
template <class Target>
Result<Unit> readLineMap(const JsonReader& side, std::string_view field, Target& target) {
  // An absent map leaves the target untouched.
  QUILLO_TRY(auto map, side.optionalMember(field));
  if (!map) return Unit{};
  return map->eachMember([&](const std::string& key, const JsonReader& number) -> Result<Unit> {
    const auto index = lineIndexKey(key);
    // The refusal carries its place, as in "left.headings.x1: key `x1` is not a line index".
    if (!index) return number.refuse("key `" + key + "` is not a line index");
    // integer() refuses fractions and texts such as 1.5 or "3". Keys that read as the same index,
    // like "1" and "01", write the same entry.
    QUILLO_TRY(auto value, number.integer());
    target[*index] = static_cast<typename Target::mapped_type>(value);
    return Unit{};
  });
}

Result<engine::RedlineSide> readRedlineSide(const JsonReader& value) {
  engine::RedlineSide side;
  // Every field of a redline side is optional: no lines gives an empty list, and no ocr gives an
  // empty string.
  QUILLO_TRY(auto lines, value.optionalMember("lines"));
  if (lines) {
    QUILLO_TRY(side.lines, lines->strings());
  }
  // Headings are read before paragraphs, and the first refusal is returned.
  if (auto read = readLineMap(value, "headings", side.headings); !read) return errorOf(read);
  if (auto read = readLineMap(value, "paragraphs", side.paragraphs); !read) return errorOf(read);
  QUILLO_TRY(auto ocr, value.optionalString("ocr"));
  side.ocr = ocr.value_or("");
  return side;
}

// The optional side `arg` of a redline (absent or null: the version has no such side).
Result<std::optional<engine::RedlineSide>> redlineSideArg(const std::string& command,
                                                          const Json& args,
                                                          const std::string& arg) {
  // Absent and null both mean no side, so the engine gets the same input either way.
  if (!args.contains(arg) || args.at(arg).is_null()) return std::optional<engine::RedlineSide>();
  QUILLO_TRY(auto side, readArg(command, args, arg, [](const JsonReader& value) {
               // A given side must be an object; any other type is refused under the argument's
               // name before its fields are read.
               if (auto checked = value.object(); !checked) {
                 return Result<engine::RedlineSide>(errorOf(checked));
               }
               return readRedlineSide(value);
             }));
  return std::optional<engine::RedlineSide>(std::move(side));
}

Result<engine::OverviewRow> readOverviewRow(const JsonReader& row) {
  engine::OverviewRow out;
  QUILLO_TRY(auto type, row.string("type"));
  // Only "line" and "insert" are accepted, and `insert` is set just for the latter.
  if (type != "line" && type != "insert") return row.refuse("unknown row type `" + type + "`");
  out.insert = type == "insert";
  // baseLineIdx is read as a signed integer, so a fraction such as 0.5 is refused.
  QUILLO_TRY(out.baseLineIdx, row.integer("baseLineIdx"));
  QUILLO_TRY(auto ranges, row.optionalMember("insertRanges"));
  if (!ranges) return out;
  auto read =
      ranges->eachMember([&](const std::string& id, const JsonReader& range) -> Result<Unit> {
        QUILLO_TRY(auto start, range.unsignedInteger("start"));
        QUILLO_TRY(auto end, range.unsignedInteger("end"));
        out.insertRanges.push_back({id, {start, end}});
        return Unit{};
      });
  if (!read) return errorOf(read);
  return out;
}

// An engine command: pure work on the worker pool.
Command engineCommand(const std::string& name, std::vector<ArgSpec> args,
                      std::function<Reply(const std::string& name, Json& args)> body) {
  // Every engine command gets Runs::Worker here. The name is captured so a body can word its
  // refusals with it.
  return Command{name, std::move(args), Runs::Worker,
                 [name, body = std::move(body)](Json& a) { return body(name, a); }};
}

}  // namespace

void addEngineCommands(CommandTable& table) {
  table.add(engineCommand("diff_sequences",
                          {{"old", ArgKind::StringArray},
                           {"new", ArgKind::StringArray},
                           {"maxEditLength", ArgKind::UInt, true}},
                          [](const std::string&, Json& a) -> Reply {
                            // An absent or null maxEditLength means no cap; otherwise the
                            // dispatcher's UInt check has already made get<size_t> valid.
                            std::optional<std::size_t> cap;
                            if (a.contains("maxEditLength") && !a.at("maxEditLength").is_null()) {
                              cap = a.at("maxEditLength").get<std::size_t>();
                            }
                            const auto result = engine::diffSequences(
                                takeStrings(a.at("old")), takeStrings(a.at("new")), cap);
                            // When diffSequences gives no result, the answer is JSON null rather
                            // than an empty array.
                            if (!result) return Value{Json(nullptr)};
                            Json out = Json::array();
                            for (const auto& c : *result) out.push_back(engine::toJson(c));
                            return Value{std::move(out)};
                          }));

  table.add(engineCommand(
      "normalize_for_compare", {{"text", ArgKind::String}, {"options", ArgKind::Object}},
      [](const std::string& name, const Json& a) -> Reply {
        // optionsArg refuses an option of the wrong type with its place, as in
        // "options.ignoreCase".
        QUILLO_TRY(const auto options, optionsArg(name, a));
        return Value{
            Json(engine::normalizeForCompare(a.at("text").get_ref<const std::string&>(), options))};
      }));

  table.add(engineCommand("diff_line_ops",
                          {{"left", ArgKind::StringArray},
                           {"right", ArgKind::StringArray},
                           {"options", ArgKind::Object}},
                          [](const std::string& name, Json& a) -> Reply {
                            QUILLO_TRY(const auto options, optionsArg(name, a));
                            Json out = Json::array();
                            for (const auto& op :
                                 engine::diffLineOps(takeStrings(a.at("left")),
                                                     takeStrings(a.at("right")), options)) {
                              out.push_back(engine::toJson(op));
                            }
                            return Value{std::move(out)};
                          }));

  table.add(engineCommand(
      "split_inline_tokens", {{"text", ArgKind::String}},
      [](const std::string&, const Json& a) -> Reply {
        Json out = Json::array();
        for (auto token : engine::splitInlineTokens(a.at("text").get_ref<const std::string&>())) {
          // Each token is turned into a std::string for the JSON array.
          out.push_back(std::string(token));
        }
        return Value{std::move(out)};
      }));

  table.add(engineCommand(
      "token_similarity", {{"a", ArgKind::String}, {"b", ArgKind::String}},
      [](const std::string&, const Json& a) -> Reply {
        // numberToJson converts the similarity score for the answer.
        return Value{engine::numberToJson(engine::tokenSimilarity(
            a.at("a").get_ref<const std::string&>(), a.at("b").get_ref<const std::string&>()))};
      }));

  table.add(engineCommand(
      "diff_inline",
      {{"left", ArgKind::String}, {"right", ArgKind::String}, {"options", ArgKind::Object}},
      [](const std::string& name, const Json& a) -> Reply {
        QUILLO_TRY(const auto options, optionsArg(name, a));
        return Value{engine::toJson(engine::diffInline(a.at("left").get_ref<const std::string&>(),
                                                       a.at("right").get_ref<const std::string&>(),
                                                       options))};
      }));

  table.add(engineCommand(
      "align_versions",
      {{"left", ArgKind::Object},
       {"right", ArgKind::Object},
       {"options", ArgKind::Object, true},
       {"compact", ArgKind::Bool, true}},
      [](const std::string& name, Json& a) -> Reply {
        // readSide moves lines out of the same JSON the reader checks. Left is read before right,
        // so a bad left side is the one reported.
        QUILLO_TRY(const auto left, readArg(name, a, "left", [&](const JsonReader& side) {
                     return readSide(side, a.at("left"));
                   }));
        QUILLO_TRY(const auto right, readArg(name, a, "right", [&](const JsonReader& side) {
                     return readSide(side, a.at("right"));
                   }));
        QUILLO_TRY(const auto options, optionsArg(name, a));
        // With `compact`, unchanged runs travel as [leftIdx, rightIdx, count]: the page takes
        // their lines from the versions it holds, and a big pair's answer shrinks to its changes.
        const bool compact =
            a.contains("compact") && a.at("compact").is_boolean() && a.at("compact").get<bool>();
        // JsonText carries the answer already written as text rather than as a Json tree.
        return Value{
            JsonText{engine::pairDiffText(engine::alignVersions(left, right, options), compact)}};
      }));

  table.add(engineCommand(
      "describe_whitespace", {{"text", ArgKind::String}},
      [](const std::string&, const Json& a) -> Reply {
        return Value{Json(engine::describeWhitespace(a.at("text").get_ref<const std::string&>()))};
      }));

  table.add(engineCommand(
      "build_redline_blocks",
      {{"key", ArgKind::String},
       {"left", ArgKind::Any, true},
       {"right", ArgKind::Any, true},
       {"pairDiff", ArgKind::Object, true},
       {"pageMode", ArgKind::Bool}},
      [](const std::string& name, const Json& a) -> Reply {
        // Left and right are ArgKind::Any so that absent or null sides reach redlineSideArg, which
        // passes them on as no side.
        QUILLO_TRY(const auto left, redlineSideArg(name, a, "left"));
        QUILLO_TRY(const auto right, redlineSideArg(name, a, "right"));
        std::optional<std::vector<AlignRow>> rows;
        // An absent or null pairDiff gives no rows; otherwise its rows are read with their place
        // kept for refusals.
        if (a.contains("pairDiff") && !a.at("pairDiff").is_null()) {
          QUILLO_TRY(rows, readArg(name, a, "pairDiff", readPairRows));
        }
        return Value{engine::toJson(engine::buildRedlineBlocks(
            a.at("key").get<std::string>(), left, right, rows, a.at("pageMode").get<bool>()))};
      }));

  table.add(engineCommand(
      "build_overview", {{"versions", ArgKind::Array}, {"baseId", ArgKind::String}},
      [](const std::string& name, Json& a) -> Reply {
        Json& list = a.at("versions");
        // An empty list is refused by name before any version is read.
        if (list.empty()) {
          return refusedArg(name, "versions", fail("expected at least one version"));
        }
        // The element readers give each version the place "versions[i]", as in "versions[1]:
        // missing field `id`".
        const JsonReader versionsReader = argReader(a, "versions");
        std::vector<engine::Side> versions;
        versions.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
          const JsonReader version = versionsReader.element(i);
          // Each element must be an object before readSide reads its fields; readSide then moves
          // lines out of list[i].
          auto side = version.object();
          if (!side) return refusedArg(name, "versions", errorOf(side));
          auto read = readSide(version, list[i]);
          if (!read) return refusedArg(name, "versions", errorOf(read));
          // Versions are passed to the engine in the order given.
          versions.push_back(std::move(*read));
        }
        return Value{
            engine::toJson(engine::buildOverview(versions, a.at("baseId").get<std::string>()))};
      }));

  table.add(engineCommand(
      "find_pair_change",
      {{"row", ArgKind::Object}, {"versionId", ArgKind::String}, {"pairDiff", ArgKind::Object}},
      [](const std::string& name, const Json& a) -> Reply {
        QUILLO_TRY(const auto row, readArg(name, a, "row", readOverviewRow));
        QUILLO_TRY(const auto rows, readArg(name, a, "pairDiff", readPairRows));
        // A found change is answered as is; otherwise the answer is JSON null.
        const auto found = engine::findPairChange(row, a.at("versionId").get<std::string>(), rows);
        return Value{found ? Json(*found) : Json(nullptr)};
      }));
}

}  // namespace quillo::dispatch
