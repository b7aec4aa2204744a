#include "cli/compare.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "core/engine/align.h"
#include "core/engine/engine_json.h"
#include "core/engine/overview.h"
#include "core/files/local_files.h"
#include "core/intake/families.h"
#include "core/intake/version.h"
#include "core/pages/pages.h"
#include "core/pixels/pixel_compare.h"
#include "core/pixels/stats_json.h"
#include "core/report/compile.h"
#include "core/report/render.h"
#include "core/report/report_json.h"
#include "core/sheets/compare.h"
#include "core/util/json.h"
#include "core/util/json_read.h"

namespace quillo::cli {

namespace {

// The largest comparison group, as on the home screen.
constexpr std::size_t kMaxVersions = 5;

// The light theme's report colours, as the UI's light palette declares them (the seven
// variables of report::kReportThemeVariables, in that order).
constexpr const char* kLightThemeVars =
    "--surface:#fcfbfa;--text:#1e1f22;--border:#dedbd3;--del-bg:#fbf0f0;--add-bg:#edf7f0;"
    "--add-ink:#186238;--del-ink:#a92b37";

std::string lastPart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absolutePath(const std::string& path) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

// Families compared line by line: text and Word bodies. Only they have a multi-version
// overview; the other families compare two versions at a time, as the app does.
bool comparedByLines(const std::string& family) {
  return family == intake::kFamilyText || family == intake::kFamilyWord;
}

bool paged(const std::string& family) {
  return family == intake::kFamilyPdf || family == intake::kFamilyPresentation;
}

// Three to five versions of a family the app compares two at a time.
std::string groupMessage(const std::string& family) {
  const char* name = family == intake::kFamilyTable   ? "表格"
                     : family == intake::kFamilyImage ? "图片"
                     : family == intake::kFamilyPdf   ? "PDF 文档"
                                                      : "演示文稿";
  return std::string("多版本总览只用于文本和 Word 文档，") + name + "请一次比较两个版本";
}

// The family checks a read or a named group must pass here: one family (text of one format),
// and more than two versions only of families with an overview.
Result<Unit> checkFamilies(const std::vector<intake::FileStub>& stubs) {
  if (auto refusal = intake::checkSameFamily(stubs)) return fail(*refusal);
  if (stubs.size() > 2 && !comparedByLines(stubs.front().family)) {
    return fail(groupMessage(stubs.front().family));
  }
  return Unit{};
}

// The staging checks of a drop, on names alone: counts, folders, names, families.
Result<Unit> checkSelection(const std::vector<std::string>& paths) {
  if (paths.size() > kMaxVersions) return fail("一组最多比较 5 个版本");
  auto kinds = files::inspectPaths(paths);
  if (!kinds) return fail(kinds.error());
  const auto folders =
      static_cast<std::size_t>(std::count(kinds->begin(), kinds->end(), "directory"));
  if (folders > 0 && folders < paths.size()) return fail("文件和文件夹无法互比，请替换为同一类型");
  if (folders > 2) return fail("文件夹按两份比较，请移除多余文件夹");
  if (folders > 0)
    return fail("文件夹比较暂不能在命令行进行，请在应用中打开：quillo 文件夹A 文件夹B");
  std::vector<intake::FileStub> stubs;
  for (const auto& path : paths) {
    const std::string name = lastPart(path);
    if (auto refusal = intake::checkFileName(name)) return fail(*refusal);
    stubs.push_back(intake::fileStub(name, ""));
  }
  return checkFamilies(stubs);
}

struct Version {
  Json record;                                               // the version record without its lines
  engine::Side side;                                         // the lines of a text or Word version
  std::shared_ptr<const std::vector<sheets::Sheet>> sheets;  // a table's sheets
  std::shared_ptr<const intake::Bitmap> picture;             // a picture's pixels

  const std::string& family() const { return record.at("family").get_ref<const std::string&>(); }
};

Result<std::vector<Version>> readVersions(const std::vector<std::string>& paths,
                                          const VersionReader& readVersion,
                                          const Progress& progress) {
  std::vector<Version> versions;
  std::vector<intake::FileStub> stubs;
  for (const auto& path : paths) {
    if (progress) progress("正在读取「" + lastPart(path) + "」…");
    // A PDF's recognition tells which page it is at.
    auto read = readVersion(path, {.progress = progress});
    if (!read) return fail(read.error());
    Json record = std::move(read->record);
    Version version;
    version.side.id = record.at("id").get<std::string>();
    if (auto lines = record.find("lines"); lines != record.end()) {
      auto& list = lines->get_ref<Json::array_t&>();
      version.side.lines.reserve(list.size());
      for (auto& line : list) version.side.lines.push_back(std::move(line.get_ref<std::string&>()));
      record.erase("lines");
    }
    version.sheets = std::move(read->sheets);
    version.picture = std::move(read->picture);
    stubs.push_back({record.at("name").get<std::string>(), record.at("family").get<std::string>(),
                     record.at("formatLabel").get<std::string>()});
    version.record = std::move(record);
    versions.push_back(std::move(version));
  }
  // Sniffing may have found another family than the names said.
  if (auto checked = checkFamilies(stubs); !checked) return fail(checked.error());
  return versions;
}

// A version's fields as the workspace hands them to the report.
Json versionFields(const Json& record) {
  return Json{{"id", record.at("id")},
              {"name", record.at("name")},
              {"formatLabel", record.at("formatLabel")},
              {"sizeBytes", record.at("sizeBytes")},
              {"path", record.contains("path") ? record.at("path") : Json(nullptr)},
              {"source", record.at("source")},
              {"family", record.at("family")}};
}

// The comparison record the report compiler reads, as the window would send it for a
// comparison just opened: the family's first view for a pair, the overview for more.
Json comparisonRecord(const std::vector<Version>& versions, const std::string& mode) {
  Json list = Json::array();
  for (const auto& version : versions) list.push_back(versionFields(version.record));
  return Json{{"versions", std::move(list)},
              {"currentMode", mode},
              {"activeFamily", versions.front().record.at("family")},
              {"leftId", versions[0].side.id},
              {"rightId", versions[1].side.id},
              {"pairDiff", nullptr},
              {"overview", nullptr}};
}

std::string renderInput(const report::ReportInput& input, OutputForm form) {
  const report::Report compiled = report::compileReport(input);
  return form == OutputForm::Html ? report::renderHtml(compiled, kLightThemeVars)
                                  : report::renderMarkdown(compiled);
}

Result<std::string> renderReport(const Json& comparison, OutputForm form) {
  auto input = report::reportInputFromJson(comparison, {}, report::isoTimestampNow(), "comparison");
  if (!input) return fail(input.error());
  return renderInput(*input, form);
}

// The report header of a pair in the view `mode` (the family's first view in the app); the
// caller fills in the item source.
report::ReportInput pairInput(const std::vector<Version>& versions, const std::string& mode) {
  report::ReportInput input;
  for (std::size_t i = 0; i < 2; ++i) {
    const Json& record = versions[i].record;
    report::VersionInfo info;
    info.id = record.at("id").get<std::string>();
    info.name = record.at("name").get<std::string>();
    info.formatLabel = record.at("formatLabel").get<std::string>();
    info.sizeBytes = record.at("sizeBytes").get<std::uint64_t>();
    if (auto path = record.find("path"); path != record.end() && path->is_string()) {
      info.path = path->get<std::string>();
    }
    info.source = record.at("source").get<std::string>();
    input.versions.push_back(std::move(info));
  }
  input.viewLabel = report::viewModeLabel(mode).value_or(mode);
  input.date = report::isoTimestampNow();
  return input;
}

Result<CompareResult> comparePair(const std::vector<Version>& versions, OutputForm form,
                                  const engine::CompareOptions& options) {
  const engine::PairDiff diff = engine::alignVersions(versions[0].side, versions[1].side, options);
  CompareResult result;
  result.differ = !diff.changes.empty();
  if (form == OutputForm::Json) {
    result.text = engine::pairDiffText(diff) + "\n";
    return result;
  }
  // A text pair opens side by side, a Word pair on its original pages.
  const bool text = versions.front().record.at("family") == intake::kFamilyText;
  Json comparison = comparisonRecord(versions, text ? "split" : "original");
  Json changes = Json::array();
  for (const auto& block : diff.changes) {
    changes.push_back(Json{{"sig", block.sig},
                           {"lineLabel", block.lineLabel},
                           {"leftText", block.leftText},
                           {"rightText", block.rightText}});
  }
  comparison["pairDiff"] = Json{{"changes", std::move(changes)}};
  QUILLO_TRY(result.text, renderReport(comparison, form));
  return result;
}

Result<CompareResult> compareGroup(const std::vector<Version>& versions, OutputForm form) {
  std::vector<engine::Side> sides;
  sides.reserve(versions.size());
  for (const auto& version : versions) sides.push_back(version.side);
  const engine::Overview overview = engine::buildOverview(sides, versions.front().side.id);
  CompareResult result;
  result.differ = std::any_of(overview.rows.begin(), overview.rows.end(),
                              [](const engine::OverviewRow& row) { return row.changed; });
  Json overviewJson = engine::toJson(overview);
  if (form == OutputForm::Json) {
    result.text = dumpCompact(overviewJson) + "\n";
    return result;
  }
  // The report reads the changed rows only, with the fields the window sends.
  Json rows = Json::array();
  for (auto& row : overviewJson.at("rows")) {
    if (!row.at("changed").get<bool>()) continue;
    Json groups = Json::array();
    for (auto& group : row.at("groups")) {
      groups.push_back(Json{{"kind", group.at("kind")},
                            {"versionIds", std::move(group.at("versionIds"))},
                            {"text", std::move(group.at("text"))}});
    }
    rows.push_back(
        Json{{"key", std::move(row.at("key"))},
             {"type", row.at("type")},
             {"baseLineIdx", row.at("baseLineIdx")},
             {"baseText", std::move(row.at("baseText"))},
             {"changed", true},
             {"groups", std::move(groups)},
             {"insertRanges",
              row.contains("insertRanges") ? std::move(row.at("insertRanges")) : Json(nullptr)}});
  }
  Json comparison = comparisonRecord(versions, "ov");
  comparison["overview"] = Json{{"baseId", overview.baseId}, {"rows", std::move(rows)}};
  QUILLO_TRY(result.text, renderReport(comparison, form));
  return result;
}

// Two workbooks (or CSV/TSV tables) in the smart grid view, the app's first table view: one
// item per cell change, a structural item per moved row and per one-sided sheet.
Result<CompareResult> compareTables(const std::vector<Version>& versions, OutputForm form,
                                    const engine::CompareOptions& options) {
  const auto comparisons =
      sheets::compareWorkbooks(*versions[0].sheets, *versions[1].sheets, false, options);
  CompareResult result;
  result.differ = std::any_of(comparisons.begin(), comparisons.end(), [](const auto& sheet) {
    return !sheet.changes.empty() || sheet.status != sheets::SheetStatus::Paired ||
           std::any_of(sheet.rows.begin(), sheet.rows.end(),
                       [](const sheets::RowComparison& row) { return row.moved; });
  });
  if (form == OutputForm::Json) {
    result.text = sheets::toJsonText(comparisons, sheets::SheetsInJson::NameOnly) + "\n";
    return result;
  }
  report::ReportInput input = pairInput(versions, "aligned");
  report::WorkbookSource source;
  source.leftId = input.versions[0].id;
  source.rightId = input.versions[1].id;
  for (const auto& sheet : comparisons) {
    report::SheetChanges changes;
    changes.name = sheet.name;
    changes.status = sheet.status == sheets::SheetStatus::Paired    ? report::SheetStatus::Paired
                     : sheet.status == sheets::SheetStatus::Removed ? report::SheetStatus::Removed
                                                                    : report::SheetStatus::Added;
    if (sheet.before != nullptr) changes.beforeName = sheet.before->name;
    if (sheet.after != nullptr) changes.afterName = sheet.after->name;
    for (const auto& entry : sheet.changes) {
      report::CellChange cell;
      if (entry.before != nullptr) cell.before = *entry.before;
      if (entry.after != nullptr) cell.after = *entry.after;
      changes.cells.push_back(std::move(cell));
    }
    for (const auto& row : sheet.rows) {
      if (row.moved && row.fromRow && row.toRow)
        changes.movedRows.push_back({*row.fromRow, *row.toRow});
    }
    source.sheets.push_back(std::move(changes));
  }
  input.source = std::move(source);
  result.text = renderInput(input, form);
  return result;
}

// Two pictures compared pixel by pixel. The report of a picture pair lists no items (it has no
// changes to judge one by one); the statistics are the JSON form.
Result<CompareResult> compareImages(const std::vector<Version>& versions, OutputForm form) {
  const auto view = [](const intake::Bitmap& bitmap) {
    return pixels::BitmapView{bitmap.width, bitmap.height, bitmap.rgba.data()};
  };
  const pixels::VisualStats stats =
      pixels::comparePixels(view(*versions[0].picture), view(*versions[1].picture));
  CompareResult result;
  result.differ = stats.changedPixels > 0;
  if (form == OutputForm::Json) {
    result.text = dumpCompact(pixels::toJson(stats)) + "\n";
    return result;
  }
  report::ReportInput input = pairInput(versions, "curtain");
  input.source = report::PairChanges{};
  result.text = renderInput(input, form);
  return result;
}

// Two PDFs or two decks: pages paired and their texts compared, without the visual check (it
// draws every page, which the app does in the background while one reads). The options apply
// only when given, as in the app's page text view; the page views take none.
Result<CompareResult> comparePages(const std::vector<Version>& versions, OutputForm form,
                                   const std::optional<engine::CompareOptions>& options) {
  std::vector<pages::PagedVersion> sides;
  for (std::size_t i = 0; i < 2; ++i) {
    const Json& record = versions[i].record;
    const std::string& family = versions[i].family();
    const std::string field = family == intake::kFamilyPdf ? "pages" : "slides";
    pages::PagedVersion side{record.at("id").get<std::string>(), family, std::nullopt};
    QUILLO_TRY(side.pages, pages::readPages(JsonReader(record.at(field), field)));
    sides.push_back(std::move(side));
  }
  const pages::PageComparison comparison =
      pages::comparePages(sides[0], sides[1], options, std::nullopt);
  CompareResult result;
  // Pages without text cannot be told equal without looking: they count as a difference.
  result.differ = !comparison.changes.empty();
  if (form == OutputForm::Json) {
    result.text = dumpCompact(pages::toJson(comparison)) + "\n";
    return result;
  }
  // The report of the app's first document view: an item per changed line block of a page
  // pair, or one for a pair whose lines are equal or missing.
  report::ReportInput input = pairInput(versions, "original");
  report::PageSource source;
  source.options = comparison.options.value_or(engine::CompareOptions{});
  for (const auto& pair : comparison.changes) {
    report::PageChange change;
    change.key = pair.key;
    change.location = pair.location;
    change.status = pair.status;
    change.leftIndex = pair.leftIndex;
    change.rightIndex = pair.rightIndex;
    if (pair.before != nullptr) change.beforeLines = pair.before->lines;
    if (pair.after != nullptr) change.afterLines = pair.after->lines;
    change.missingText = pair.missingText;
    change.visualChange = pair.visualChange;
    source.changes.push_back(std::move(change));
  }
  input.source = std::move(source);
  result.text = renderInput(input, form);
  return result;
}

}  // namespace

Result<OutputForm> outputFormFor(const std::string& reportPath) {
  std::string ext = intake::fileExtension(lastPart(reportPath));
  if (ext == "md") return OutputForm::Markdown;
  if (ext == "html") return OutputForm::Html;
  if (ext == "json") return OutputForm::Json;
  return fail("报告文件名须以 .md、.html 或 .json 结尾：" + reportPath);
}

Result<CompareResult> compareFiles(const CompareRequest& request, OutputForm form,
                                   const VersionReader& read, const Progress& progress) {
  std::vector<std::string> paths;
  paths.reserve(request.paths.size());
  for (const auto& path : request.paths) paths.push_back(absolutePath(path));
  if (auto checked = checkSelection(paths); !checked) return fail(checked.error());
  QUILLO_TRY(auto versions, readVersions(paths, read, progress));
  if (progress) progress("正在比较…");
  const engine::CompareOptions options{request.ignoreSpace, request.ignoreCase};
  const std::string& family = versions.front().family();
  if (family == intake::kFamilyTable) return compareTables(versions, form, options);
  if (family == intake::kFamilyImage) return compareImages(versions, form);
  if (paged(family)) {
    return comparePages(versions, form, options.any() ? std::optional(options) : std::nullopt);
  }
  if (versions.size() == 2) return comparePair(versions, form, options);
  return compareGroup(versions, form);
}

}  // namespace quillo::cli
