// File: report.h
//
// The review report: what a comparison and its marks become when the review leaves the app.
// A report is a plain value compiled on demand (compile.h), optionally enriched with cached
// model notes, then rendered (summary.h, markdown.h, html.h). It is never kept.
//
// Invariants: every item of one key carries the same mark; structural items (moved rows,
// added or removed sheets) are listed but never judged, so they carry no mark and never count.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillo::report {

enum class Mark { Ok, Doubt };

// Change key → mark. Keys embed the ids of the versions involved, so one window's marks never
// attach to another comparison.
using Marks = std::map<std::string, Mark>;

struct ReportItem {
  std::string key;
  std::string location;
  std::string before;
  std::string after;
  std::optional<Mark> mark;
  bool structural = false;
  std::optional<std::string> note;  // a cached model explanation, when one exists
};

struct Report {
  std::string title;
  std::string date;  // ISO 8601 UTC with milliseconds
  std::string view;  // label of the view mode the report was compiled in
  std::vector<std::string> files;
  std::vector<ReportItem> items;
  std::optional<std::string> disagreement;  // cached multi-version summary, overview mode only
};

// The mark of `key`, if it has one.
std::optional<Mark> markOf(const Marks& marks, const std::string& key);

// "认可" / "存疑"; "未判断" for no mark.
const char* markLabel(std::optional<Mark> mark);

// "ok" / "doubt" — the wire form of a mark.
const char* markName(Mark mark);
std::optional<Mark> parseMarkName(const std::string& name);

}  // namespace quillo::report
