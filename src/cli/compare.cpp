#include "cli/compare.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/engine/align.h"
#include "core/engine/engine_json.h"
#include "core/engine/overview.h"
#include "core/files/local_files.h"
#include "core/intake/families.h"
#include "core/intake/version.h"
#include "core/report/compile.h"
#include "core/report/render.h"
#include "core/report/report_json.h"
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

// Families whose comparison the report can list: those compared line by line.
bool comparedByLines(const std::string& family) {
  return family == intake::kFamilyText || family == intake::kFamilyWord;
}

std::string unsupportedMessage(const std::string& name, const std::string& label) {
  return "「" + name + "」（" + label + "）暂不能在命令行比较，请在应用中打开";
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
  if (auto refusal = intake::checkSameFamily(stubs)) return fail(*refusal);
  for (const auto& stub : stubs) {
    if (!comparedByLines(stub.family)) return fail(unsupportedMessage(stub.name, stub.formatLabel));
  }
  return Unit{};
}

struct Version {
  Json record;  // the version record without its lines
  engine::Side side;
};

Result<std::vector<Version>> readVersions(const std::vector<std::string>& paths,
                                          const Progress& progress) {
  std::vector<Version> versions;
  std::vector<intake::FileStub> stubs;
  for (const auto& path : paths) {
    if (progress) progress("正在读取「" + lastPart(path) + "」…");
    auto read = intake::readVersionPath(path);
    if (!read) return fail(read.error());
    Json record = std::move(read->record);
    Version version;
    version.side.id = record.at("id").get<std::string>();
    auto& lines = record.at("lines").get_ref<Json::array_t&>();
    version.side.lines.reserve(lines.size());
    for (auto& line : lines) version.side.lines.push_back(std::move(line.get_ref<std::string&>()));
    record.erase("lines");
    stubs.push_back({record.at("name").get<std::string>(), record.at("family").get<std::string>(),
                     record.at("formatLabel").get<std::string>()});
    version.record = std::move(record);
    versions.push_back(std::move(version));
  }
  // Sniffing may have found another family than the names said.
  if (auto refusal = intake::checkSameFamily(stubs)) return fail(*refusal);
  for (const auto& stub : stubs) {
    if (!comparedByLines(stub.family)) return fail(unsupportedMessage(stub.name, stub.formatLabel));
  }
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

Result<std::string> renderReport(const Json& comparison, OutputForm form) {
  auto input = report::reportInputFromJson(comparison, {}, report::isoTimestampNow(), "comparison");
  if (!input) return fail(input.error());
  const report::Report compiled = report::compileReport(input.value());
  return form == OutputForm::Html ? report::renderHtml(compiled, kLightThemeVars)
                                  : report::renderMarkdown(compiled);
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

}  // namespace

Result<OutputForm> outputFormFor(const std::string& reportPath) {
  std::string ext = intake::fileExtension(lastPart(reportPath));
  if (ext == "md") return OutputForm::Markdown;
  if (ext == "html") return OutputForm::Html;
  if (ext == "json") return OutputForm::Json;
  return fail("报告文件名须以 .md、.html 或 .json 结尾：" + reportPath);
}

Result<CompareResult> compareFiles(const CompareRequest& request, OutputForm form,
                                   const Progress& progress) {
  std::vector<std::string> paths;
  paths.reserve(request.paths.size());
  for (const auto& path : request.paths) paths.push_back(absolutePath(path));
  if (auto checked = checkSelection(paths); !checked) return fail(checked.error());
  QUILLO_TRY(auto versions, readVersions(paths, progress));
  if (progress) progress("正在比较…");
  if (versions.size() == 2) {
    return comparePair(versions, form, {request.ignoreSpace, request.ignoreCase});
  }
  return compareGroup(versions, form);
}

}  // namespace quillo::cli
