// File: render.h
//
// The three forms a compiled report leaves the app in. Each is a pure function of the report
// (and, for HTML, the theme declarations), so the same bytes come out in a window or without
// one. Report texts are escaped for their form; the mark line and headings are fixed text.
//
//  - summary: plain text for the clipboard, no final line feed; approved then doubtful items.
//  - Markdown: a document with a final line feed; texts in fenced blocks that no content can
//    close.
//  - HTML: one standalone document carrying only the theme colours that pass
//    `filterThemeVars`; without them the page uses the system's canvas colours.
#pragma once

#include <string>
#include <string_view>

#include "core/report/report.h"

namespace quillo::report {

// "结构变更" for a structural item, else "人工结论 · " + the mark's label.
std::string markLine(const ReportItem& item);

std::string renderSummary(const Report& report);

std::string renderMarkdown(const Report& report);

std::string renderHtml(const Report& report, std::string_view themeVars = {});

}  // namespace quillo::report
