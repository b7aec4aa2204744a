// compile_report, count_marks, count_report_marks, report_progress, render_summary,
// render_markdown, render_html, report_file_name. All are pure computations on plain records, so
// they run on the pool.
#include "core/report/compile.h"
#include "core/report/file_name.h"
#include "core/report/marks.h"
#include "core/report/render.h"
#include "core/report/report_json.h"
#include "dispatch/args.h"
#include "dispatch/commands.h"

namespace quillo::dispatch {

namespace {

using report::Report;

// Parses the `report` argument. A failure is rewrapped by refusedArg so the error names both the
// command and the argument, as in "invalid args `report` for command `render_html`:
// report.files[0]: ...".
Result<Report> readReport(const std::string& command, const Json& args) {
  auto parsed = report::reportFromJson(args.at("report"), "report");
  if (!parsed) return refusedArg(command, "report", errorOf(parsed));
  return parsed;
}

// Same shape as readReport, but for `items`: the path prefix "items" makes an error read as
// items[0]: missing field `key`.
Result<std::vector<report::ReportItem>> readItems(const std::string& command, const Json& args) {
  auto parsed = report::itemsFromJson(args.at("items"), "items");
  if (!parsed) return refusedArg(command, "items", errorOf(parsed));
  return parsed;
}

// A command that renders a report into one text.
Command renderCommand(std::string name, std::vector<ArgSpec> args,
                      std::function<std::string(const Report&, const Json&)> render) {
  // The name is copied before it is moved into the Command, because the lambda still needs it to
  // word argument errors.
  const std::string commandName = name;
  return {std::move(name), std::move(args), Runs::Worker,
          [commandName, render = std::move(render)](const Json& args) -> Reply {
            auto parsed = readReport(commandName, args);
            if (!parsed) return fail(parsed.error());
            return Value{Json(render(parsed.value(), args))};
          }};
}

// Shared by compile_report and count_report_marks, so the one-call count accepts exactly the
// arguments that compile_report does; the third field marks `marks` and `date` as optional.
std::vector<ArgSpec> compileArgs() {
  return {{"comparison", ArgKind::Object},
          {"marks", ArgKind::Object, true},
          {"date", ArgKind::String, true}};
}

// The report of a comparison state and its marks (dated now unless `date` is given).
Result<Report> compiledReport(const std::string& command, const Json& args) {
  report::Marks marks;
  // A missing or null `marks` leaves the marks empty, so every item compiles unmarked instead of
  // failing.
  if (args.contains("marks") && !args.at("marks").is_null()) {
    auto parsed = report::marksFromJson(args.at("marks"), "marks");
    if (!parsed) return refusedArg(command, "marks", errorOf(parsed));
    marks = std::move(parsed).value();
  }
  // Without a string `date`, the current time from isoTimestampNow is stamped; the test reads a
  // 24-character stamp ending in Z.
  const bool hasDate = args.contains("date") && args.at("date").is_string();
  auto input = report::reportInputFromJson(
      args.at("comparison"), marks,
      hasDate ? args.at("date").get<std::string>() : report::isoTimestampNow(), "comparison");
  if (!input) return refusedArg(command, "comparison", errorOf(input));
  return report::compileReport(input.value());
}

}  // namespace

void addReportCommands(CommandTable& table) {
  table.add({"compile_report", compileArgs(), Runs::Worker, [](const Json& args) -> Reply {
               auto report = compiledReport("compile_report", args);
               if (!report) return fail(report.error());
               return Value{report::reportToJson(report.value())};
             }});

  // The sidebar's counts: what count_marks answers for the items of the report compile_report
  // would answer, without the report travelling out and its items back.
  table.add({"count_report_marks", compileArgs(), Runs::Worker, [](const Json& args) -> Reply {
               // Compiles the full report in process and counts its items. The answer therefore
               // equals compile_report followed by count_marks for the same arguments, which the
               // test checks for three sets of marks.
               auto report = compiledReport("count_report_marks", args);
               if (!report) return fail(report.error());
               return Value{report::markCountsToJson(report::countMarks(report.value().items))};
             }});

  table.add(
      {"count_marks", {{"items", ArgKind::Array}}, Runs::Worker, [](const Json& args) -> Reply {
         auto items = readItems("count_marks", args);
         if (!items) return fail(items.error());
         return Value{report::markCountsToJson(report::countMarks(items.value()))};
       }});

  table.add(
      {"report_progress", {{"items", ArgKind::Array}}, Runs::Worker, [](const Json& args) -> Reply {
         auto items = readItems("report_progress", args);
         if (!items) return fail(items.error());
         return Value{Json(report::progressText(items.value()))};
       }});

  table.add(renderCommand("render_summary", {{"report", ArgKind::Object}},
                          [](const Report& r, const Json&) { return report::renderSummary(r); }));
  table.add(renderCommand("render_markdown", {{"report", ArgKind::Object}},
                          [](const Report& r, const Json&) { return report::renderMarkdown(r); }));
  table.add(renderCommand(
      "render_html", {{"report", ArgKind::Object}, {"themeVars", ArgKind::String, true}},
      [](const Report& r, const Json& args) {
        // Without a string themeVars the renderer receives an empty string; the test then expects
        // the style block to open with an empty :root{}.
        const bool hasTheme = args.contains("themeVars") && args.at("themeVars").is_string();
        return report::renderHtml(r, hasTheme ? args.at("themeVars").get<std::string>() : "");
      }));

  table.add({"report_file_name",
             {{"title", ArgKind::String}, {"format", ArgKind::String}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               // The format is checked here because ArgKind::String only ensures a string.
               // Anything but md or html, e.g. "pdf", is refused with the dispatcher's wording.
               const auto format = args.at("format").get<std::string>();
               if (format != "md" && format != "html") {
                 return fail(
                     invalidArgs("report_file_name", "format",
                                 "unknown format \"" + format + "\", expected \"md\" or \"html\""));
               }
               // reportFileName joins the title and the format; for title T and format html the
               // test expects T.html.
               return Value{
                   Json(report::reportFileName(args.at("title").get<std::string>(), format))};
             }});
}

}  // namespace quillo::dispatch
