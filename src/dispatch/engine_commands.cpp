// Commands of the comparison engine: each engine operation under its snake_case name, taking
// the operation's argument names and answering its records field for field. All are pure
// computations and run on the worker pool. Nested records are checked here and refused with
// the dispatcher's wording.
#include "core/engine/engine_json.h"
#include "core/engine/overview.h"
#include "core/engine/redline.h"
#include "dispatch/commands.h"

namespace quillo::dispatch {

namespace {

using engine::AlignRow;
using engine::CompareOptions;

// Refusal of one nested field, in the dispatcher's wording, or a coded failure.
struct Refusal {
  Error error;
};

class Reader {
 public:
  Reader(std::string command, std::string arg)
      : command_(std::move(command)), arg_(std::move(arg)) {}

  [[noreturn]] void refuse(const std::string& reason) const {
    throw Refusal{fail(invalidArgs(command_, arg_, reason))};
  }
  void expect(const Json& value, ArgKind kind, const std::string& where) const {
    const bool ok = kind == ArgKind::Bool     ? value.is_boolean()
                    : kind == ArgKind::String ? value.is_string()
                    : kind == ArgKind::Array  ? value.is_array()
                    : kind == ArgKind::Object ? value.is_object()
                    : kind == ArgKind::UInt
                        ? (value.is_number_unsigned() ||
                           (value.is_number_integer() && value.get<std::int64_t>() >= 0))
                    : kind == ArgKind::Int ? value.is_number_integer() || value.is_number_unsigned()
                    : kind == ArgKind::Number ? value.is_number()
                                              : true;
    if (!ok) refuse(where + ": " + describeTypeMismatch(value, kind));
  }
  const Json* field(const Json& object, const char* name, ArgKind kind, bool required,
                    const std::string& where) const {
    if (!object.contains(name) || object.at(name).is_null()) {
      if (required) refuse(where + "missing field `" + name + "`");
      return nullptr;
    }
    const Json& value = object.at(name);
    expect(value, kind, where + "field `" + name + "`");
    return &value;
  }
  std::vector<std::string> takeStrings(Json& array, const std::string& where) const {
    expect(array, ArgKind::Array, where);
    for (const auto& item : array) expect(item, ArgKind::String, where);
    std::vector<std::string> out;
    out.reserve(array.size());
    for (auto& item : array) out.push_back(std::move(item.get_ref<std::string&>()));
    return out;
  }
  std::vector<std::string> strings(const Json& array, const std::string& where) const {
    expect(array, ArgKind::Array, where);
    std::vector<std::string> out;
    out.reserve(array.size());
    for (const auto& item : array) {
      expect(item, ArgKind::String, where);
      out.push_back(item.get<std::string>());
    }
    return out;
  }

 private:
  std::string command_, arg_;
};

CompareOptions readOptions(const std::string& command, const Json* value) {
  CompareOptions options;
  if (value == nullptr || value->is_null()) return options;
  const Reader reader(command, "options");
  reader.expect(*value, ArgKind::Object, "options");
  if (auto* f = reader.field(*value, "ignoreSpace", ArgKind::Bool, false, ""))
    options.ignoreSpace = f->get<bool>();
  if (auto* f = reader.field(*value, "ignoreCase", ArgKind::Bool, false, ""))
    options.ignoreCase = f->get<bool>();
  return options;
}

// A side gives its lines, or with `heldLines: true` and no lines names a version this process
// read and still holds, so a big text need not travel back. A version no longer held is
// refused with kLinesNotHeld, and the caller sends the lines instead.
// The lines are moved out of the call's arguments, not copied.
engine::Side readSide(const Reader& reader, Json& value) {
  engine::Side side;
  side.id = reader.field(value, "id", ArgKind::String, true, "")->get<std::string>();
  if (reader.field(value, "lines", ArgKind::Array, false, "") != nullptr) {
    side.lines = reader.takeStrings(value.at("lines"), "field `lines`");
  } else if (auto* held = reader.field(value, "heldLines", ArgKind::Bool, false, "");
             held != nullptr && held->get<bool>()) {
    auto lines = heldVersionLines(side.id);
    if (!lines) throw Refusal{linesNotHeld()};
    side.lines = *lines;
  }
  return side;
}

std::optional<std::size_t> readIndex(const Reader& reader, const Json& row, const char* name) {
  const Json* f = reader.field(row, name, ArgKind::UInt, false, "row ");
  if (f == nullptr) return std::nullopt;
  return f->get<std::size_t>();
}

std::vector<engine::Segment> readSegments(const Reader& reader, const Json& list) {
  std::vector<engine::Segment> out;
  for (const auto& s : list) {
    reader.expect(s, ArgKind::Object, "segment");
    const auto type =
        reader.field(s, "type", ArgKind::String, true, "segment ")->get<std::string>();
    if (type != "e" && type != "d" && type != "a")
      reader.refuse("unknown segment type `" + type + "`");
    out.push_back(
        {type[0], reader.field(s, "text", ArgKind::String, true, "segment ")->get<std::string>()});
  }
  return out;
}

// The rows of a pair diff given by the caller; only the fields the consumers read.
std::vector<AlignRow> readPairRows(const Reader& reader, const Json& pairDiff) {
  std::vector<AlignRow> rows;
  const Json* list = reader.field(pairDiff, "rows", ArgKind::Array, true, "");
  for (const auto& r : *list) {
    reader.expect(r, ArgKind::Object, "row");
    const auto kind = reader.field(r, "kind", ArgKind::String, true, "row ")->get<std::string>();
    if (kind != "s" && kind != "d" && kind != "a" && kind != "m")
      reader.refuse("unknown row kind `" + kind + "`");
    AlignRow row{kind[0], readIndex(reader, r, "leftIdx"), readIndex(reader, r, "rightIdx"),
                 readIndex(reader, r, "changeIdx"), std::nullopt};
    if (const Json* merged = reader.field(r, "mergedSegs", ArgKind::Array, false, "row ")) {
      row.inlineDiff = engine::InlineDiff{{}, {}, readSegments(reader, *merged)};
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<engine::RedlineSide> readRedlineSide(const Reader& reader, const Json& args,
                                                   const char* name) {
  if (!args.contains(name) || args.at(name).is_null()) return std::nullopt;
  const Json& value = args.at(name);
  reader.expect(value, ArgKind::Object, name);
  engine::RedlineSide side;
  if (auto* lines = reader.field(value, "lines", ArgKind::Array, false, "")) {
    side.lines = reader.strings(*lines, "field `lines`");
  }
  auto readMap = [&](const char* field, auto& target) {
    const Json* map = reader.field(value, field, ArgKind::Object, false, "");
    if (map == nullptr) return;
    for (const auto& [key, number] : map->items()) {
      reader.expect(number, ArgKind::Int, std::string("field `") + field + "." + key + "`");
      std::size_t index = 0;
      try {
        std::size_t used = 0;
        index = std::stoul(key, &used);
        if (used != key.size()) throw std::invalid_argument(key);
      } catch (const std::exception&) {
        reader.refuse(std::string("field `") + field + "`: key `" + key + "` is not a line index");
      }
      target[index] = number.template get<std::int64_t>();
    }
  };
  std::map<std::size_t, std::int64_t> headings;
  readMap("headings", headings);
  for (const auto& [index, level] : headings) side.headings[index] = static_cast<int>(level);
  readMap("paragraphs", side.paragraphs);
  if (auto* ocr = reader.field(value, "ocr", ArgKind::String, false, "")) {
    side.ocr = ocr->get<std::string>();
  }
  return side;
}

engine::OverviewRow readOverviewRow(const Reader& reader, const Json& row) {
  engine::OverviewRow out;
  const auto type = reader.field(row, "type", ArgKind::String, true, "")->get<std::string>();
  if (type != "line" && type != "insert") reader.refuse("unknown row type `" + type + "`");
  out.insert = type == "insert";
  const Json* base = reader.field(row, "baseLineIdx", ArgKind::Int, true, "");
  out.baseLineIdx = base->get<std::int64_t>();
  if (const Json* ranges = reader.field(row, "insertRanges", ArgKind::Object, false, "")) {
    for (const auto& [id, range] : ranges->items()) {
      reader.expect(range, ArgKind::Object, "field `insertRanges`");
      const auto start =
          reader.field(range, "start", ArgKind::UInt, true, "range ")->get<std::size_t>();
      const auto end =
          reader.field(range, "end", ArgKind::UInt, true, "range ")->get<std::size_t>();
      out.insertRanges.push_back({id, {start, end}});
    }
  }
  return out;
}

Json statusMap(const std::vector<std::pair<std::string, char>>& statuses) {
  Json out = Json::object();
  for (const auto& [id, status] : statuses) out[id] = std::string(1, status);
  return out;
}

Json toJson(const engine::Overview& overview) {
  Json rows = Json::array();
  for (const auto& row : overview.rows) {
    Json groups = Json::array();
    for (const auto& g : row.groups) {
      Json group{{"key", g.key},
                 {"kind", std::string(1, g.kind)},
                 {"versionIds", g.versionIds},
                 {"text", g.text}};
      if (g.mergedSegs) group["mergedSegs"] = engine::toJson(*g.mergedSegs);
      groups.push_back(std::move(group));
    }
    Json r{{"key", row.key},
           {"type", row.insert ? "insert" : "line"},
           {"baseLineIdx", row.baseLineIdx},
           {"baseText", row.baseText},
           {"isHeading", row.isHeading},
           {"changed", row.changed},
           {"statuses", statusMap(row.statuses)},
           {"groups", std::move(groups)}};
    if (row.insert) {
      Json ranges = Json::object();
      for (const auto& [id, range] : row.insertRanges)
        ranges[id] = Json{{"start", range.start}, {"end", range.end}};
      r["insertRanges"] = std::move(ranges);
    }
    rows.push_back(std::move(r));
  }
  Json counts = Json::object();
  for (const auto& [id, n] : overview.perVersionChangeCount) counts[id] = n;
  Json out = objectWithRoom(7);
  out["baseId"] = overview.baseId;
  out["otherIds"] = overview.otherIds;
  out["rows"] = std::move(rows);
  out["changedLineCount"] = overview.changedLineCount;
  out["insertBlockCount"] = overview.insertBlockCount;
  out["allChangedCount"] = overview.allChangedCount;
  out["perVersionChangeCount"] = std::move(counts);
  return out;
}

Json toJson(const engine::Redline& redline) {
  Json blocks = Json::array();
  for (const auto& b : redline.blocks) {
    Json block{{"level", b.level},
               {"segments", engine::toJson(b.segments)},
               {"change", b.change ? Json(*b.change) : Json(nullptr)}};
    if (b.paragraph) block["paragraph"] = *b.paragraph;
    blocks.push_back(std::move(block));
  }
  Json out = objectWithRoom(4);
  out["missing"] = redline.missing;
  out["blocks"] = std::move(blocks);
  out["available"] = redline.available;
  out["groups"] = redline.groups;
  return out;
}

// Runs `body`, turning a nested-field refusal into the command's error answer.
template <class Body>
Command engineCommand(std::string name, std::vector<ArgSpec> args, Body body) {
  return Command{name, std::move(args), Runs::Worker, [name, body](Json& a) -> Reply {
                   try {
                     return Value{body(name, a)};
                   } catch (const Refusal& refusal) {
                     return refusal.error;
                   }
                 }};
}

}  // namespace

void addEngineCommands(CommandTable& table) {
  table.add(engineCommand("diff_sequences",
                          {{"old", ArgKind::StringArray},
                           {"new", ArgKind::StringArray},
                           {"maxEditLength", ArgKind::UInt, true}},
                          [](const std::string& name, Json& a) {
                            std::optional<std::size_t> cap;
                            if (a.contains("maxEditLength") && !a.at("maxEditLength").is_null()) {
                              cap = a.at("maxEditLength").get<std::size_t>();
                            }
                            const Reader reader(name, "old");
                            const auto result =
                                engine::diffSequences(reader.takeStrings(a.at("old"), "old"),
                                                      reader.takeStrings(a.at("new"), "new"), cap);
                            if (!result) return Json(nullptr);
                            Json out = Json::array();
                            for (const auto& c : *result) out.push_back(engine::toJson(c));
                            return out;
                          }));

  table.add(engineCommand(
      "normalize_for_compare", {{"text", ArgKind::String}, {"options", ArgKind::Object}},
      [](const std::string& name, const Json& a) {
        return Json(engine::normalizeForCompare(a.at("text").get<std::string>(),
                                                readOptions(name, &a.at("options"))));
      }));

  table.add(engineCommand("diff_line_ops",
                          {{"left", ArgKind::StringArray},
                           {"right", ArgKind::StringArray},
                           {"options", ArgKind::Object}},
                          [](const std::string& name, const Json& a) {
                            Json out = Json::array();
                            for (const auto& op :
                                 engine::diffLineOps(a.at("left").get<std::vector<std::string>>(),
                                                     a.at("right").get<std::vector<std::string>>(),
                                                     readOptions(name, &a.at("options")))) {
                              out.push_back(engine::toJson(op));
                            }
                            return out;
                          }));

  table.add(engineCommand(
      "split_inline_tokens", {{"text", ArgKind::String}}, [](const std::string&, const Json& a) {
        Json out = Json::array();
        for (auto token : engine::splitInlineTokens(a.at("text").get_ref<const std::string&>())) {
          out.push_back(std::string(token));
        }
        return out;
      }));

  table.add(engineCommand("token_similarity", {{"a", ArgKind::String}, {"b", ArgKind::String}},
                          [](const std::string&, const Json& a) {
                            return engine::numberToJson(
                                engine::tokenSimilarity(a.at("a").get_ref<const std::string&>(),
                                                        a.at("b").get_ref<const std::string&>()));
                          }));

  table.add(engineCommand(
      "diff_inline",
      {{"left", ArgKind::String}, {"right", ArgKind::String}, {"options", ArgKind::Object}},
      [](const std::string& name, const Json& a) {
        return engine::toJson(engine::diffInline(a.at("left").get_ref<const std::string&>(),
                                                 a.at("right").get_ref<const std::string&>(),
                                                 readOptions(name, &a.at("options"))));
      }));

  table.add(engineCommand(
      "align_versions",
      {{"left", ArgKind::Object}, {"right", ArgKind::Object}, {"options", ArgKind::Object, true}},
      [](const std::string& name, Json& a) {
        const auto left = readSide(Reader(name, "left"), a.at("left"));
        const auto right = readSide(Reader(name, "right"), a.at("right"));
        const Json* options = a.contains("options") ? &a.at("options") : nullptr;
        return JsonText{
            engine::pairDiffText(engine::alignVersions(left, right, readOptions(name, options)))};
      }));

  table.add(engineCommand(
      "describe_whitespace", {{"text", ArgKind::String}}, [](const std::string&, const Json& a) {
        return Json(engine::describeWhitespace(a.at("text").get_ref<const std::string&>()));
      }));

  table.add(engineCommand("build_redline_blocks",
                          {{"key", ArgKind::String},
                           {"left", ArgKind::Any, true},
                           {"right", ArgKind::Any, true},
                           {"pairDiff", ArgKind::Object, true},
                           {"pageMode", ArgKind::Bool}},
                          [](const std::string& name, const Json& a) {
                            const auto left = readRedlineSide(Reader(name, "left"), a, "left");
                            const auto right = readRedlineSide(Reader(name, "right"), a, "right");
                            std::optional<std::vector<AlignRow>> rows;
                            if (a.contains("pairDiff") && !a.at("pairDiff").is_null()) {
                              rows = readPairRows(Reader(name, "pairDiff"), a.at("pairDiff"));
                            }
                            return toJson(engine::buildRedlineBlocks(a.at("key").get<std::string>(),
                                                                     left, right, rows,
                                                                     a.at("pageMode").get<bool>()));
                          }));

  table.add(engineCommand(
      "build_overview", {{"versions", ArgKind::Array}, {"baseId", ArgKind::String}},
      [](const std::string& name, Json& a) {
        const Reader reader(name, "versions");
        std::vector<engine::Side> versions;
        for (auto& v : a.at("versions")) {
          reader.expect(v, ArgKind::Object, "version");
          versions.push_back(readSide(reader, v));
        }
        if (versions.empty()) reader.refuse("expected at least one version");
        return toJson(engine::buildOverview(versions, a.at("baseId").get<std::string>()));
      }));

  table.add(engineCommand(
      "find_pair_change",
      {{"row", ArgKind::Object}, {"versionId", ArgKind::String}, {"pairDiff", ArgKind::Object}},
      [](const std::string& name, const Json& a) {
        const auto row = readOverviewRow(Reader(name, "row"), a.at("row"));
        const auto rows = readPairRows(Reader(name, "pairDiff"), a.at("pairDiff"));
        const auto found = engine::findPairChange(row, a.at("versionId").get<std::string>(), rows);
        return found ? Json(*found) : Json(nullptr);
      }));
}

}  // namespace quillo::dispatch
