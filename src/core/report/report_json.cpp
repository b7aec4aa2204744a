#include "core/report/report_json.h"

#include <array>
#include <limits>
#include <utility>

#include "core/report/view_modes.h"

namespace quillo::report {

namespace {

// Thrown only inside this file and always caught by the public readers below, which turn it
// into a Result; it keeps the field-by-field reading free of error plumbing.
struct Refusal {
  std::string reason;
};

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_unsigned:
    case Json::value_t::number_integer:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + dumpCompact(value);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "unknown value";
  }
}

[[noreturn]] void refuse(const std::string& where, const std::string& what) {
  throw Refusal{where.empty() ? what : where + ": " + what};
}

[[noreturn]] void wrongType(const std::string& where, const Json& value, const char* expected) {
  refuse(where, "invalid type: " + describe(value) + ", expected " + expected);
}

std::string at(const std::string& where, const std::string& field) {
  return where.empty() ? field : where + "." + field;
}

std::string at(const std::string& where, std::size_t index) {
  return where + "[" + std::to_string(index) + "]";
}

const Json& requireObject(const Json& value, const std::string& where) {
  if (!value.is_object()) wrongType(where, value, "a map");
  return value;
}

const Json& requireArray(const Json& value, const std::string& where) {
  if (!value.is_array()) wrongType(where, value, "a sequence");
  return value;
}

// The field, or nullptr when it is absent or null.
const Json* optionalField(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

const Json& requiredField(const Json& object, const char* name, const std::string& where) {
  const Json* field = optionalField(object, name);
  if (!field) refuse(where, std::string("missing field `") + name + "`");
  return *field;
}

std::string asString(const Json& value, const std::string& where) {
  if (!value.is_string()) wrongType(where, value, "a string");
  return value.get<std::string>();
}

std::string stringField(const Json& object, const char* name, const std::string& where) {
  return asString(requiredField(object, name, where), at(where, name));
}

std::optional<std::string> optionalString(const Json& object, const char* name,
                                          const std::string& where) {
  const Json* field = optionalField(object, name);
  if (!field) return std::nullopt;
  return asString(*field, at(where, name));
}

bool boolField(const Json& object, const char* name, const std::string& where, bool fallback) {
  const Json* field = optionalField(object, name);
  if (!field) return fallback;
  if (!field->is_boolean()) wrongType(at(where, name), *field, "a boolean");
  return field->get<bool>();
}

std::int64_t intField(const Json& object, const char* name, const std::string& where) {
  const Json& field = requiredField(object, name, where);
  if (!field.is_number_integer() && !field.is_number_unsigned()) {
    wrongType(at(where, name), field, "an integer");
  }
  if (field.is_number_unsigned() &&
      field.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
    refuse(at(where, name), "integer out of range");
  }
  const auto n = field.get<std::int64_t>();
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
    refuse(at(where, name), "integer out of range");
  }
  return n;
}

std::optional<Mark> markField(const Json& object, const std::string& where) {
  const Json* field = optionalField(object, "mark");
  if (!field) return std::nullopt;
  const std::string name = asString(*field, at(where, "mark"));
  const auto mark = parseMarkName(name);
  if (!mark)
    refuse(at(where, "mark"),
           "unknown mark " + dumpCompact(*field) + ", expected \"ok\" or \"doubt\"");
  return mark;
}

ReportItem readItem(const Json& value, const std::string& where, bool needTexts) {
  requireObject(value, where);
  ReportItem item;
  item.key = stringField(value, "key", where);
  if (needTexts) {
    item.location = stringField(value, "location", where);
    item.before = stringField(value, "before", where);
    item.after = stringField(value, "after", where);
    item.note = optionalString(value, "note", where);
  }
  item.mark = markField(value, where);
  item.structural = boolField(value, "structural", where, false);
  if (item.structural) item.mark.reset();  // structural changes are never judged
  return item;
}

std::vector<ReportItem> readItems(const Json& value, const std::string& where, bool needTexts) {
  requireArray(value, where);
  std::vector<ReportItem> items;
  items.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    items.push_back(readItem(value[i], at(where, i), needTexts));
  }
  return items;
}

template <class F>
auto guarded(F&& read) -> Result<decltype(read())> {
  try {
    return read();
  } catch (const Refusal& refusal) {
    return fail(refusal.reason);
  }
}

// ---- comparison ----

VersionInfo readVersion(const Json& value, const std::string& where) {
  requireObject(value, where);
  VersionInfo version;
  version.id = stringField(value, "id", where);
  version.name = stringField(value, "name", where);
  version.formatLabel = stringField(value, "formatLabel", where);
  const Json& size = requiredField(value, "sizeBytes", where);
  if (size.is_number_unsigned() || (size.is_number_integer() && size.get<std::int64_t>() >= 0)) {
    version.sizeBytes = size.get<std::uint64_t>();
  } else {
    wrongType(at(where, "sizeBytes"), size, "u64");
  }
  version.path = optionalString(value, "path", where);
  version.source = optionalString(value, "source", where).value_or("");
  return version;
}

PairChanges readPairDiff(const Json* value, const std::string& where) {
  PairChanges pair;
  if (!value) return pair;  // pictures have no pair diff, hence no items
  requireObject(*value, where);
  const Json* changes = optionalField(*value, "changes");
  if (!changes) return pair;
  const std::string list = at(where, "changes");
  requireArray(*changes, list);
  for (std::size_t i = 0; i < changes->size(); ++i) {
    const std::string here = at(list, i);
    const Json& block = requireObject((*changes)[i], here);
    pair.changes.push_back({stringField(block, "sig", here), stringField(block, "lineLabel", here),
                            stringField(block, "leftText", here),
                            stringField(block, "rightText", here)});
  }
  return pair;
}

const VersionInfo* findVersion(const std::vector<VersionInfo>& versions, const std::string& id) {
  for (const auto& version : versions) {
    if (version.id == id) return &version;
  }
  return nullptr;
}

std::string knownVersionId(const Json& value, const std::string& where,
                           const std::vector<VersionInfo>& versions) {
  std::string id = asString(value, where);
  if (!findVersion(versions, id)) refuse(where, "no version has the id " + dumpCompact(value));
  return id;
}

OverviewGroup readGroup(const Json& value, const std::string& where,
                        const std::vector<VersionInfo>& versions) {
  requireObject(value, where);
  OverviewGroup group;
  const std::string kind = stringField(value, "kind", where);
  if (kind == "m") {
    group.kind = GroupKind::Modified;
  } else if (kind == "d") {
    group.kind = GroupKind::Deleted;
  } else if (kind == "a") {
    group.kind = GroupKind::Added;
  } else {
    refuse(at(where, "kind"),
           "unknown group kind \"" + kind + "\", expected \"m\", \"d\" or \"a\"");
  }
  const std::string idsAt = at(where, "versionIds");
  const Json& ids = requireArray(requiredField(value, "versionIds", where), idsAt);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    group.versionIds.push_back(knownVersionId(ids[i], at(idsAt, i), versions));
  }
  group.text = stringField(value, "text", where);
  return group;
}

OverviewRow readRow(const Json& value, const std::string& where,
                    const std::vector<VersionInfo>& versions) {
  requireObject(value, where);
  OverviewRow row;
  row.key = stringField(value, "key", where);
  const std::string type = stringField(value, "type", where);
  if (type == "line") {
    row.type = RowType::Line;
  } else if (type == "insert") {
    row.type = RowType::Insert;
  } else {
    refuse(at(where, "type"), "unknown row type \"" + type + "\", expected \"line\" or \"insert\"");
  }
  row.baseLineIdx = static_cast<int>(intField(value, "baseLineIdx", where));
  if (row.baseLineIdx < (row.type == RowType::Insert ? -1 : 0)) {
    refuse(at(where, "baseLineIdx"), "line index out of range");
  }
  row.baseText = stringField(value, "baseText", where);
  const std::string groupsAt = at(where, "groups");
  const Json* groups = optionalField(value, "groups");
  if (groups) {
    requireArray(*groups, groupsAt);
    for (std::size_t i = 0; i < groups->size(); ++i) {
      row.groups.push_back(readGroup((*groups)[i], at(groupsAt, i), versions));
    }
  }
  row.changed = boolField(value, "changed", where, !row.groups.empty());
  if (const Json* ranges = optionalField(value, "insertRanges")) {
    const std::string rangesAt = at(where, "insertRanges");
    requireObject(*ranges, rangesAt);
    for (const auto& [id, range] : ranges->items()) {
      const std::string here = at(rangesAt, id);
      requireObject(range, here);
      const auto start = intField(range, "start", here);
      const auto end = intField(range, "end", here);
      if (start < 0 || end < start) refuse(here, "invalid line range");
      row.insertRanges[id] = {static_cast<int>(start), static_cast<int>(end)};
    }
  }
  return row;
}

OverviewSource readOverview(const Json& value, const std::string& where,
                            const std::vector<VersionInfo>& versions) {
  requireObject(value, where);
  OverviewSource overview;
  overview.baseId =
      knownVersionId(requiredField(value, "baseId", where), at(where, "baseId"), versions);
  const std::string rowsAt = at(where, "rows");
  const Json& rows = requireArray(requiredField(value, "rows", where), rowsAt);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    overview.rows.push_back(readRow(rows[i], at(rowsAt, i), versions));
  }
  return overview;
}

// leftVer / rightVer: the version with the id, falling back to the first and second.
VersionInfo pick(const std::vector<VersionInfo>& versions, const std::optional<std::string>& id,
                 std::size_t fallback) {
  if (id) {
    if (const VersionInfo* found = findVersion(versions, *id)) return *found;
  }
  return versions[fallback];
}

ReportInput readComparison(const Json& comparison, const Marks& marks, std::string date) {
  requireObject(comparison, "");
  const Json& list = requireArray(requiredField(comparison, "versions", ""), "versions");
  std::vector<VersionInfo> versions;
  for (std::size_t i = 0; i < list.size(); ++i)
    versions.push_back(readVersion(list[i], at("versions", i)));
  if (versions.size() < 2) refuse("versions", "a comparison needs at least two versions");

  const std::string mode = stringField(comparison, "currentMode", "");
  const auto label = viewModeLabel(mode);
  if (!label) refuse("currentMode", "unknown view mode \"" + mode + "\"");

  std::string family = optionalString(comparison, "activeFamily", "").value_or("");
  if (family.empty()) family = optionalString(list[0], "family", "versions[0]").value_or("text");

  ReportInput input;
  input.viewLabel = *label;
  input.marks = marks;
  input.date = std::move(date);

  const Json* overview = optionalField(comparison, "overview");
  if (mode == "ov" && overview) {
    input.source = readOverview(*overview, "overview", versions);
    input.versions = std::move(versions);
    return input;
  }
  if (family == "pdf" || family == "presentation") {
    refuse("activeFamily", "reports of page comparisons are not available yet");
  }
  if (family == "table")
    refuse("activeFamily", "reports of workbook comparisons are not available yet");

  input.source = readPairDiff(optionalField(comparison, "pairDiff"), "pairDiff");
  input.versions = {pick(versions, optionalString(comparison, "leftId", ""), 0),
                    pick(versions, optionalString(comparison, "rightId", ""), 1)};
  return input;
}

}  // namespace

std::optional<std::string> viewModeLabel(const std::string& mode) {
  for (const auto& [name, label] : kViewModeLabels) {
    if (name == mode) return std::string(label);
  }
  return std::nullopt;
}

Json reportToJson(const Report& report) {
  Json items = Json::array();
  for (const auto& item : report.items) {
    Json record = {{"key", item.key},
                   {"location", item.location},
                   {"before", item.before},
                   {"after", item.after},
                   {"mark", item.mark ? Json(markName(*item.mark)) : Json(nullptr)},
                   {"structural", item.structural}};
    if (item.note) record["note"] = *item.note;
    items.push_back(std::move(record));
  }
  Json out = {{"title", report.title},
              {"date", report.date},
              {"view", report.view},
              {"files", report.files},
              {"items", std::move(items)}};
  if (report.disagreement) out["disagreement"] = *report.disagreement;
  return out;
}

Json markCountsToJson(const MarkCounts& counts) {
  return {{"ok", counts.ok}, {"doubt", counts.doubt}, {"total", counts.total}};
}

Result<Report> reportFromJson(const Json& value) {
  return guarded([&] {
    requireObject(value, "");
    Report report;
    report.title = stringField(value, "title", "");
    report.date = stringField(value, "date", "");
    report.view = stringField(value, "view", "");
    const Json& files = requireArray(requiredField(value, "files", ""), "files");
    for (std::size_t i = 0; i < files.size(); ++i) {
      report.files.push_back(asString(files[i], at("files", i)));
    }
    report.items = readItems(requiredField(value, "items", ""), "items", true);
    report.disagreement = optionalString(value, "disagreement", "");
    return report;
  });
}

Result<std::vector<ReportItem>> itemsFromJson(const Json& value) {
  return guarded([&] { return readItems(value, "", false); });
}

Result<Marks> marksFromJson(const Json& value) {
  return guarded([&] {
    requireObject(value, "");
    Marks marks;
    for (const auto& [key, mark] : value.items()) {
      if (mark.is_null()) continue;
      const auto parsed = parseMarkName(asString(mark, key));
      if (!parsed)
        refuse(key, "unknown mark " + dumpCompact(mark) + ", expected \"ok\" or \"doubt\"");
      marks[key] = *parsed;
    }
    return marks;
  });
}

Result<ReportInput> reportInputFromJson(const Json& comparison, const Marks& marks,
                                        std::string date) {
  return guarded([&] { return readComparison(comparison, marks, std::move(date)); });
}

}  // namespace quillo::report
