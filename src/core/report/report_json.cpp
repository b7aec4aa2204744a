/*
 * Reads a comparison given as JSON into a ReportInput, reads reports, items and marks back, and
 * writes reports and counts as JSON. Every reader goes through JsonReader, and a missing member, a
 * wrong type or a bad value ends the read with that reader's refusal. The first failure is passed
 * up through QUILLO_TRY or errorOf, so a bad element fails the whole read. readComparison checks
 * the versions and the view mode, then picks one source. It takes the overview in mode "ov" when
 * one is given; otherwise it takes the page comparison for pdf and presentation, the workbook for
 * table, and a line pair diff for any other family. Structural items that are read back never keep
 * a mark.
 */
#include "core/report/report_json.h"

#include <array>
#include <limits>
#include <utility>

#include "core/report/view_modes.h"
#include "core/sheets/sheet.h"
#include "core/util/json_read.h"

namespace quillo::report {

namespace {

// A field that holds an int (line indices, ranges): an integer within int's range.
Result<int> intField(const JsonReader& object, std::string_view name) {
  QUILLO_TRY(auto field, object.member(name));
  const Json& value = field.json();
  // Unsigned values above int's maximum are refused before integer() reads them. The second check
  // catches values outside int's range on either side. For example, 3000000000 fails the first
  // check and -3000000000 fails the second.
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
    return field.refuse("integer out of range");
  }
  QUILLO_TRY(auto n, field.integer());
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
    return field.refuse("integer out of range");
  }
  return static_cast<int>(n);
}

// Quotes the offending value in compact JSON, so the message shows exactly what was sent.
std::string unknownMark(const Json& value) {
  return "unknown mark " + dumpCompact(value) + ", expected \"ok\" or \"doubt\"";
}

// A mark given as its name; null reads as no mark.
Result<std::optional<Mark>> readMark(const JsonReader& value) {
  // A null mark reads as no mark. A string other than "ok" or "doubt" is refused, and any other
  // type fails in string().
  if (value.json().is_null()) return std::optional<Mark>();
  QUILLO_TRY(auto name, value.string());
  const auto mark = parseMarkName(name);
  if (!mark) return value.refuse(unknownMark(value.json()));
  return std::optional<Mark>(*mark);
}

// With needTexts false, only key, mark and structural are read, which is the shape itemsFromJson
// accepts for counting. Location, before and after stay empty, and note stays unset.
Result<ReportItem> readItem(const JsonReader& value, bool needTexts) {
  if (auto checked = value.object(); !checked) return errorOf(checked);
  ReportItem item;
  QUILLO_TRY(item.key, value.string("key"));
  if (needTexts) {
    QUILLO_TRY(item.location, value.string("location"));
    QUILLO_TRY(item.before, value.string("before"));
    QUILLO_TRY(item.after, value.string("after"));
    QUILLO_TRY(item.note, value.optionalString("note"));
  }
  // An absent mark and a null mark both leave the item unmarked. A structural item that is given a
  // mark still reads, but without the mark.
  QUILLO_TRY(auto mark, value.optionalMember("mark"));
  if (mark) {
    QUILLO_TRY(item.mark, readMark(*mark));
  }
  QUILLO_TRY(auto structural, value.optionalBoolean("structural"));
  item.structural = structural.value_or(false);
  if (item.structural) item.mark.reset();  // structural changes are never judged
  return item;
}

Result<std::vector<ReportItem>> readItems(const JsonReader& value, bool needTexts) {
  std::vector<ReportItem> items;
  if (value.json().is_array()) items.reserve(value.json().size());
  auto read = value.eachElement([&](const JsonReader& element) -> Result<Unit> {
    QUILLO_TRY(auto item, readItem(element, needTexts));
    items.push_back(std::move(item));
    return Unit{};
  });
  // The first failing element ends the read, and the items read before it are dropped.
  if (!read) return errorOf(read);
  return items;
}

// ---- comparison ----

Result<VersionInfo> readVersion(const JsonReader& value) {
  // id, name, formatLabel and sizeBytes are required, and sizeBytes must be unsigned. path may be
  // absent, and a missing source reads as an empty string.
  if (auto checked = value.object(); !checked) return errorOf(checked);
  VersionInfo version;
  QUILLO_TRY(version.id, value.string("id"));
  QUILLO_TRY(version.name, value.string("name"));
  QUILLO_TRY(version.formatLabel, value.string("formatLabel"));
  QUILLO_TRY(version.sizeBytes, value.unsignedInteger("sizeBytes"));
  QUILLO_TRY(version.path, value.optionalString("path"));
  QUILLO_TRY(auto source, value.optionalString("source"));
  version.source = source.value_or("");
  return version;
}

// Every block needs all four strings. pairItems uses sig as the item key, so two blocks with the
// same sig share one mark.
Result<std::vector<ChangeBlock>> readChangeBlocks(const JsonReader& list) {
  std::vector<ChangeBlock> blocks;
  auto read = list.eachElement([&](const JsonReader& block) -> Result<Unit> {
    if (auto checked = block.object(); !checked) return errorOf(checked);
    ChangeBlock change;
    QUILLO_TRY(change.sig, block.string("sig"));
    QUILLO_TRY(change.lineLabel, block.string("lineLabel"));
    QUILLO_TRY(change.leftText, block.string("leftText"));
    QUILLO_TRY(change.rightText, block.string("rightText"));
    blocks.push_back(std::move(change));
    return Unit{};
  });
  if (!read) return errorOf(read);
  return blocks;
}

Result<PairChanges> readPairDiff(const std::optional<JsonReader>& value) {
  PairChanges pair;
  if (!value) return pair;  // pictures have no pair diff, hence no items
  QUILLO_TRY(auto changes, value->optionalMember("changes"));
  // A pair diff without changes also lists nothing.
  if (!changes) return pair;
  QUILLO_TRY(pair.changes, readChangeBlocks(*changes));
  return pair;
}

// Returns a pointer into versions, or nullptr when no id matches. With duplicate ids the first
// match wins, and the pointer stays valid only while versions is unchanged.
const VersionInfo* findVersion(const std::vector<VersionInfo>& versions, const std::string& id) {
  for (const auto& version : versions) {
    if (version.id == id) return &version;
  }
  return nullptr;
}

// Overview ids must name a listed version, so nameOf in overviewItems finds a name for every id
// read here.
Result<std::string> knownVersionId(const JsonReader& value,
                                   const std::vector<VersionInfo>& versions) {
  QUILLO_TRY(auto id, value.string());
  if (!findVersion(versions, id)) {
    return value.refuse("no version has the id " + dumpCompact(value.json()));
  }
  return id;
}

Result<OverviewGroup> readGroup(const JsonReader& value, const std::vector<VersionInfo>& versions) {
  if (auto checked = value.object(); !checked) return errorOf(checked);
  OverviewGroup group;
  QUILLO_TRY(auto kindField, value.member("kind"));
  QUILLO_TRY(auto kind, kindField.string());
  // The one-letter kinds map to Modified, Deleted and Added. overviewItems later leaves before
  // empty for Added and after empty for Deleted.
  if (kind == "m") {
    group.kind = GroupKind::Modified;
  } else if (kind == "d") {
    group.kind = GroupKind::Deleted;
  } else if (kind == "a") {
    group.kind = GroupKind::Added;
  } else {
    return kindField.refuse("unknown group kind \"" + kind + "\", expected \"m\", \"d\" or \"a\"");
  }
  // versionIds is required and each id must be known. An empty list is accepted.
  QUILLO_TRY(auto ids, value.member("versionIds"));
  auto read = ids.eachElement([&](const JsonReader& id) -> Result<Unit> {
    QUILLO_TRY(auto known, knownVersionId(id, versions));
    group.versionIds.push_back(std::move(known));
    return Unit{};
  });
  if (!read) return errorOf(read);
  QUILLO_TRY(group.text, value.string("text"));
  return group;
}

Result<OverviewRow> readRow(const JsonReader& value, const std::vector<VersionInfo>& versions) {
  if (auto checked = value.object(); !checked) return errorOf(checked);
  OverviewRow row;
  QUILLO_TRY(row.key, value.string("key"));
  QUILLO_TRY(auto typeField, value.member("type"));
  QUILLO_TRY(auto type, typeField.string());
  if (type == "line") {
    row.type = RowType::Line;
  } else if (type == "insert") {
    row.type = RowType::Insert;
  } else {
    return typeField.refuse("unknown row type \"" + type + "\", expected \"line\" or \"insert\"");
  }
  QUILLO_TRY(row.baseLineIdx, intField(value, "baseLineIdx"));
  // Insert rows may use -1 for an insertion before the first line, which overviewItems renders as
  // 文首插入; line rows need 0 or more. The member is fetched again so that the refusal points at
  // baseLineIdx.
  if (row.baseLineIdx < (row.type == RowType::Insert ? -1 : 0)) {
    QUILLO_TRY(auto index, value.member("baseLineIdx"));
    return index.refuse("line index out of range");
  }
  QUILLO_TRY(row.baseText, value.string("baseText"));
  QUILLO_TRY(auto groups, value.optionalMember("groups"));
  if (groups) {
    auto read = groups->eachElement([&](const JsonReader& element) -> Result<Unit> {
      QUILLO_TRY(auto group, readGroup(element, versions));
      row.groups.push_back(std::move(group));
      return Unit{};
    });
    if (!read) return errorOf(read);
  }
  QUILLO_TRY(auto changed, value.optionalBoolean("changed"));
  // Without an explicit changed flag, a row counts as changed when it has at least one group.
  // Unchanged rows give no items.
  row.changed = changed.value_or(!row.groups.empty());
  QUILLO_TRY(auto ranges, value.optionalMember("insertRanges"));
  if (ranges) {
    auto read =
        ranges->eachMember([&](const std::string& id, const JsonReader& range) -> Result<Unit> {
          if (auto checked = range.object(); !checked) return checked;
          QUILLO_TRY(const int start, intField(range, "start"));
          QUILLO_TRY(const int end, intField(range, "end"));
          // Ranges need 0 ≤ start ≤ end. insertedLines prints start+1 through end, so {4, 6} reads
          // 第 5–6 行, and {4, 4} or {4, 5} reads 第 5 行.
          if (start < 0 || end < start) return range.refuse("invalid line range");
          row.insertRanges[id] = {start, end};
          return Unit{};
        });
    if (!read) return errorOf(read);
  }
  return row;
}

Result<OverviewSource> readOverview(const JsonReader& value,
                                    const std::vector<VersionInfo>& versions) {
  // The base id must be a known version. rows is required but may be empty.
  if (auto checked = value.object(); !checked) return errorOf(checked);
  OverviewSource overview;
  QUILLO_TRY(auto baseId, value.member("baseId"));
  QUILLO_TRY(overview.baseId, knownVersionId(baseId, versions));
  QUILLO_TRY(auto rows, value.member("rows"));
  auto read = rows.eachElement([&](const JsonReader& element) -> Result<Unit> {
    QUILLO_TRY(auto row, readRow(element, versions));
    overview.rows.push_back(std::move(row));
    return Unit{};
  });
  if (!read) return errorOf(read);
  return overview;
}

// ---- workbook ----

Result<std::optional<sheets::Cell>> readOptionalCell(const JsonReader& entry,
                                                     std::string_view name) {
  QUILLO_TRY(auto cell, entry.optionalMember(name));
  if (!cell) return std::optional<sheets::Cell>();
  QUILLO_TRY(auto read, sheets::readCell(*cell));
  return std::optional<sheets::Cell>(std::move(read));
}

Result<std::uint32_t> rowNumber(const JsonReader& object, std::string_view name) {
  QUILLO_TRY(auto field, object.member(name));
  QUILLO_TRY(auto n, field.unsignedInteger());
  // Row numbers are one-based: 0 is refused, as is anything above uint32's maximum.
  if (n == 0 || n > std::numeric_limits<std::uint32_t>::max()) {
    return field.refuse("row number out of range");
  }
  return static_cast<std::uint32_t>(n);
}

Result<SheetChanges> readSheetChanges(const JsonReader& value) {
  if (auto checked = value.object(); !checked) return errorOf(checked);
  SheetChanges sheet;
  QUILLO_TRY(sheet.name, value.string("name"));
  QUILLO_TRY(auto statusField, value.member("status"));
  QUILLO_TRY(auto status, statusField.string());
  if (status == "paired") {
    sheet.status = SheetStatus::Paired;
  } else if (status == "removed") {
    sheet.status = SheetStatus::Removed;
  } else if (status == "added") {
    sheet.status = SheetStatus::Added;
  } else {
    return statusField.refuse("unknown sheet status \"" + status +
                              "\", expected \"paired\", \"removed\" or \"added\"");
  }
  QUILLO_TRY(auto beforeName, value.optionalString("beforeName"));
  sheet.beforeName = beforeName.value_or("");
  QUILLO_TRY(auto afterName, value.optionalString("afterName"));
  sheet.afterName = afterName.value_or("");
  QUILLO_TRY(auto cells, value.optionalMember("cells"));
  if (cells) {
    auto read = cells->eachElement([&](const JsonReader& entry) -> Result<Unit> {
      if (auto checked = entry.object(); !checked) return errorOf(checked);
      CellChange change;
      QUILLO_TRY(change.before, readOptionalCell(entry, "before"));
      QUILLO_TRY(change.after, readOptionalCell(entry, "after"));
      // Each cell change must carry at least one of before and after.
      if (!change.before && !change.after) return entry.refuse("a cell change needs a cell");
      sheet.cells.push_back(std::move(change));
      return Unit{};
    });
    if (!read) return errorOf(read);
  }
  QUILLO_TRY(auto moved, value.optionalMember("movedRows"));
  if (moved) {
    auto read = moved->eachElement([&](const JsonReader& row) -> Result<Unit> {
      if (auto checked = row.object(); !checked) return errorOf(checked);
      MovedRow entry;
      QUILLO_TRY(entry.fromRow, rowNumber(row, "fromRow"));
      QUILLO_TRY(entry.toRow, rowNumber(row, "toRow"));
      sheet.movedRows.push_back(entry);
      return Unit{};
    });
    if (!read) return errorOf(read);
  }
  QUILLO_TRY(auto blocks, value.optionalMember("textChanges"));
  if (blocks) {
    // Text changes reuse the block reader of the pair diff, so each needs sig, lineLabel and both
    // texts.
    QUILLO_TRY(sheet.textChanges, readChangeBlocks(*blocks));
  }
  return sheet;
}

Result<WorkbookSource> readWorkbook(const JsonReader& value, bool plainText) {
  if (auto checked = value.object(); !checked) return errorOf(checked);
  WorkbookSource workbook;
  // The plain-text flag comes from the caller, which passes true only in mode "plain".
  workbook.plainText = plainText;
  QUILLO_TRY(auto list, value.member("sheets"));
  auto read = list.eachElement([&](const JsonReader& element) -> Result<Unit> {
    QUILLO_TRY(auto sheet, readSheetChanges(element));
    workbook.sheets.push_back(std::move(sheet));
    return Unit{};
  });
  if (!read) return errorOf(read);
  return workbook;
}

// ---- page comparison ----

Result<std::optional<std::size_t>> readPageIndex(const JsonReader& pair, std::string_view name) {
  // A present index is kept as the page's zero-based position. pageItems prints it plus one, so
  // index 2 shows as page 3; an absent index prints as "?".
  QUILLO_TRY(auto index, pair.optionalUnsignedInteger(name));
  if (!index) return std::optional<std::size_t>();
  return std::optional<std::size_t>(static_cast<std::size_t>(*index));
}

// A side's page (`before` / `after`): its lines; absent or null when the pair has no page there.
Result<std::optional<std::vector<std::string>>> readPageLines(const JsonReader& pair,
                                                              std::string_view name) {
  QUILLO_TRY(auto page, pair.optionalMember(name));
  if (!page) return std::optional<std::vector<std::string>>();
  if (auto checked = page->object(); !checked) return errorOf(checked);
  QUILLO_TRY(auto lines, page->optionalMember("lines"));
  // A page object without lines is a page with no lines. It is kept distinct from an absent or
  // null page, which reads as no value.
  if (!lines) return std::optional<std::vector<std::string>>(std::vector<std::string>{});
  QUILLO_TRY(auto read, lines->strings());
  return std::optional<std::vector<std::string>>(std::move(read));
}

Result<PageChange> readPageChange(const JsonReader& value) {
  if (auto checked = value.object(); !checked) return errorOf(checked);
  PageChange pair;
  QUILLO_TRY(pair.key, value.string("key"));
  QUILLO_TRY(pair.location, value.string("location"));
  QUILLO_TRY(pair.status, value.string("status"));
  QUILLO_TRY(pair.leftIndex, readPageIndex(value, "leftIndex"));
  QUILLO_TRY(pair.rightIndex, readPageIndex(value, "rightIndex"));
  QUILLO_TRY(pair.beforeLines, readPageLines(value, "before"));
  QUILLO_TRY(pair.afterLines, readPageLines(value, "after"));
  QUILLO_TRY(auto missingText, value.optionalBoolean("missingText"));
  pair.missingText = missingText.value_or(false);
  QUILLO_TRY(auto visualChange, value.optionalBoolean("visualChange"));
  pair.visualChange = visualChange.value_or(false);
  // `visual`: "pending", "failed" or the statistics; only statistics carry a share.
  QUILLO_TRY(auto visual, value.optionalMember("visual"));
  // Statistics need both changedPixels and diffPercent. A string must be "pending" or "failed" and
  // leaves changedPixels unset, so pageItems shows no pixel share; any other type fails in
  // string().
  if (visual && visual->json().is_object()) {
    QUILLO_TRY(pair.changedPixels, visual->unsignedInteger("changedPixels"));
    QUILLO_TRY(auto percent, visual->member("diffPercent"));
    QUILLO_TRY(pair.diffPercent, percent.number());
  } else if (visual) {
    QUILLO_TRY(auto state, visual->string());
    if (state != "pending" && state != "failed")
      return visual->refuse("expected \"pending\", \"failed\" or statistics, got `" + state + "`");
  }
  return pair;
}

// {options?, changes: [page pair, …]}: the page comparison as the workspace holds it.
Result<PageSource> readPageComparison(const JsonReader& value) {
  if (auto checked = value.object(); !checked) return errorOf(checked);
  PageSource source;
  QUILLO_TRY(auto options, value.optionalMember("options"));
  if (options) {
    // When options is given, an omitted flag reads as false. These options reach alignVersions in
    // pageItems, which is how ignoreCase makes "Title" and "TITLE" equal.
    if (auto checked = options->object(); !checked) return errorOf(checked);
    QUILLO_TRY(auto ignoreSpace, options->optionalBoolean("ignoreSpace"));
    QUILLO_TRY(auto ignoreCase, options->optionalBoolean("ignoreCase"));
    source.options.ignoreSpace = ignoreSpace.value_or(false);
    source.options.ignoreCase = ignoreCase.value_or(false);
  }
  QUILLO_TRY(auto changes, value.optionalMember("changes"));
  // Without changes the page source is empty, and the report lists nothing.
  if (!changes) return source;
  auto read = changes->eachElement([&](const JsonReader& element) -> Result<Unit> {
    QUILLO_TRY(auto pair, readPageChange(element));
    source.changes.push_back(std::move(pair));
    return Unit{};
  });
  if (!read) return errorOf(read);
  return source;
}

// leftVer / rightVer: the version with the id, falling back to the first and second.
VersionInfo pick(const std::vector<VersionInfo>& versions, const std::optional<std::string>& id,
                 std::size_t fallback) {
  // An id that names no version falls back to the given position without an error.
  // versions[fallback] relies on readComparison having checked for at least two versions.
  if (id) {
    if (const VersionInfo* found = findVersion(versions, *id)) return *found;
  }
  return versions[fallback];
}

Result<ReportInput> readComparison(const JsonReader& comparison, const Marks& marks,
                                   std::string date) {
  if (auto checked = comparison.object(); !checked) return errorOf(checked);
  QUILLO_TRY(auto list, comparison.member("versions"));
  std::vector<VersionInfo> versions;
  auto read = list.eachElement([&](const JsonReader& element) -> Result<Unit> {
    QUILLO_TRY(auto version, readVersion(element));
    versions.push_back(std::move(version));
    return Unit{};
  });
  if (!read) return errorOf(read);
  // Requiring two versions also keeps indexes 0 and 1 in range for pick and for list.element(0)
  // below.
  if (versions.size() < 2) return list.refuse("a comparison needs at least two versions");

  QUILLO_TRY(auto modeField, comparison.member("currentMode"));
  QUILLO_TRY(auto mode, modeField.string());
  // The mode must be a known view mode, and its label becomes the report's view text.
  const auto label = viewModeLabel(mode);
  if (!label) return modeField.refuse("unknown view mode \"" + mode + "\"");

  QUILLO_TRY(auto activeFamily, comparison.optionalMember("activeFamily"));
  std::string family;
  if (activeFamily) {
    QUILLO_TRY(family, activeFamily->string());
  }
  // An absent or empty activeFamily falls back to the first version's family, and then to "text".
  if (family.empty()) {
    QUILLO_TRY(auto first, list.element(0).optionalString("family"));
    family = first.value_or("text");
  }

  ReportInput input;
  input.viewLabel = *label;
  input.marks = marks;
  input.date = std::move(date);

  QUILLO_TRY(auto overview, comparison.optionalMember("overview"));
  // Mode "ov" without an overview falls through to the family branches below. The overview keeps
  // the full version list, while the other sources get only the left and right versions.
  if (mode == "ov" && overview) {
    QUILLO_TRY(input.source, readOverview(*overview, versions));
    input.versions = std::move(versions);
    return input;
  }
  QUILLO_TRY(auto leftId, comparison.optionalString("leftId"));
  QUILLO_TRY(auto rightId, comparison.optionalString("rightId"));
  // From here on, input.versions holds exactly two entries, left then right. Missing ids default
  // to the first and second listed versions.
  input.versions = {pick(versions, leftId, 0), pick(versions, rightId, 1)};
  if (family == "pdf" || family == "presentation") {
    // Without the page comparison (still being computed) a page report lists nothing.
    QUILLO_TRY(auto pages, comparison.optionalMember("pageComparison"));
    PageSource source;
    if (pages) {
      QUILLO_TRY(source, readPageComparison(*pages));
    }
    input.source = std::move(source);
    return input;
  }
  if (family == "table") {
    // Without the workbook comparison (still being computed) a table report lists nothing.
    QUILLO_TRY(auto workbook, comparison.optionalMember("workbook"));
    WorkbookSource source;
    if (workbook) {
      QUILLO_TRY(source, readWorkbook(*workbook, mode == "plain"));
    }
    // The ids come from the picked versions and are set even when no workbook was given.
    source.leftId = input.versions[0].id;
    source.rightId = input.versions[1].id;
    input.source = std::move(source);
    return input;
  }
  // Any other family, including "text", reads a line pair diff; without one the report lists
  // nothing.
  QUILLO_TRY(auto pairDiff, comparison.optionalMember("pairDiff"));
  QUILLO_TRY(input.source, readPairDiff(pairDiff));
  return input;
}

}  // namespace

// Scans kViewModeLabels in order. The first matching name gives the label, and an unknown mode
// gives none.
std::optional<std::string> viewModeLabel(const std::string& mode) {
  for (const auto& [name, label] : kViewModeLabels) {
    if (name == mode) return std::string(label);
  }
  return std::nullopt;
}

// Writes the fields that reportFromJson reads back: the mark as its wire name or null, structural
// always, and note and disagreement only when present.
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

// Unlike itemsFromJson, this requires every item's location and texts. A structural item that is
// read back loses any mark it was given.
Result<Report> reportFromJson(const Json& value, const std::string& place) {
  const JsonReader root(value, place);
  if (auto checked = root.object(); !checked) return errorOf(checked);
  Report report;
  QUILLO_TRY(report.title, root.string("title"));
  QUILLO_TRY(report.date, root.string("date"));
  QUILLO_TRY(report.view, root.string("view"));
  QUILLO_TRY(auto files, root.member("files"));
  QUILLO_TRY(report.files, files.strings());
  QUILLO_TRY(auto items, root.member("items"));
  QUILLO_TRY(report.items, readItems(items, true));
  QUILLO_TRY(report.disagreement, root.optionalString("disagreement"));
  return report;
}

// Items read here carry only key, mark and structural, which is enough for countMarks but not for
// rendering.
Result<std::vector<ReportItem>> itemsFromJson(const Json& value, const std::string& place) {
  return readItems(JsonReader(value, place), false);
}

// Reads an object that maps keys to mark names. A null mark leaves the key out of the result, and
// a single unknown name fails the whole read.
Result<Marks> marksFromJson(const Json& value, const std::string& place) {
  Marks marks;
  auto read = JsonReader(value, place)
                  .eachMember([&](const std::string& key, const JsonReader& mark) -> Result<Unit> {
                    QUILLO_TRY(auto parsed, readMark(mark));
                    if (parsed) marks[key] = *parsed;
                    return Unit{};
                  });
  if (!read) return errorOf(read);
  return marks;
}

Result<ReportInput> reportInputFromJson(const Json& comparison, const Marks& marks,
                                        std::string date, const std::string& place) {
  // The date is passed through unchanged into the report input.
  return readComparison(JsonReader(comparison, place), marks, std::move(date));
}

}  // namespace quillo::report
