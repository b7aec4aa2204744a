// The standalone HTML document. Every report text is escaped; the only other outside input,
// the theme declarations, passes `filterThemeVars` before it enters the style element.
#include "core/report/escape.h"
#include "core/report/marks.h"
#include "core/report/render.h"
#include "core/report/theme_vars.h"

namespace quillo::report {

namespace {

// Fixed, so a report looks the same wherever it is opened. The var() fallbacks give the
// system canvas colours when a theme variable was dropped or never given.
constexpr std::string_view kStyleSheet =
    "body{background:var(--surface,Canvas);color:var(--text,CanvasText);max-width:760px;"
    "margin:2rem auto;padding:0 1rem;font:1rem/1.6 system-ui;overflow-wrap:anywhere}"
    "section{border-top:1px solid var(--border,CanvasText);margin-top:2rem}"
    "h2{font-size:1.2rem}h3{font-size:1rem}"
    "pre{font:inherit;white-space:pre-wrap;padding:.6em}"
    ".before{background:var(--del-bg);color:var(--del-ink)}"
    ".after{background:var(--add-bg);color:var(--add-ink)}";

std::string element(std::string_view tag, std::string_view escapedContent) {
  std::string out;
  out.reserve(escapedContent.size() + 2 * tag.size() + 5);
  out += '<';
  out += tag;
  out += '>';
  out += escapedContent;
  out += "</";
  out += tag;
  out += '>';
  return out;
}

std::string itemSection(const ReportItem& item) {
  std::string out = "<section>";
  out += element("h2", escapeHtml(item.location));
  out += element("p", escapeHtml(markLine(item)));
  out += element("h3", "原文");
  out += "<pre class=\"before\">" + element("span", escapeHtml(item.before)) + "</pre>";
  out += element("h3", "修订");
  out += "<pre class=\"after\">" + element("span", escapeHtml(item.after)) + "</pre>";
  if (item.note) {
    out += element("h3", "AI 解读（已缓存 · 仅供参考）");
    out += element("pre", escapeHtml(*item.note));
  }
  out += "</section>";
  return out;
}

}  // namespace

std::string renderHtml(const Report& report, std::string_view themeVars) {
  const std::string title = escapeHtml(report.title);
  std::string out = "<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
  out += element("title", title);
  out += "<style>:root{" + filterThemeVars(themeVars) + "}";
  out += kStyleSheet;
  out += "</style></head><body>";
  out += element("h1", title);
  out += element("p", escapeHtml(report.date) + " · " + escapeHtml(report.view));
  out += "<ul>";
  for (const auto& file : report.files) out += element("li", escapeHtml(file));
  out += "</ul>";
  out += element("p", escapeHtml(progressText(report.items)));
  if (report.disagreement) {
    out += "<section>";
    out += element("h2", "版本分歧汇总（已缓存 · 仅供参考）");
    out += element("pre", escapeHtml(*report.disagreement));
    out += "</section>";
  }
  for (std::size_t i = 0; i < report.items.size(); ++i) {
    if (i > 0) out += '\n';
    out += itemSection(report.items[i]);
  }
  out += "</body></html>";
  return out;
}

}  // namespace quillo::report
