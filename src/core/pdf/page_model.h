// File: page_model.h
//
// What reading a PDF yields: one page record per page and, beside it, the page's layout
// lines. Boxes are fractions of the page's width and height as shown (after the page's own
// rotation), 0 at the left or top edge. A line whose text is only white space has no box.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/util/json.h"

namespace quillo::pdf {

struct Box {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// One visible piece of a line. `start` counts UTF-16 code units into the line's text: the
// pieces are cut out of the line in the web view, where strings are indexed that way.
struct Piece {
  std::size_t start = 0;
  std::string text;
  std::string font;  // empty for recognised pieces
  Box box;
  double dx = 0;  // advance of the whole piece along the text direction, page fractions
  double dy = 0;
};

struct LayoutLine {
  std::string text;
  std::optional<Box> box;
  std::vector<Piece> runs;
};

inline constexpr const char* kOcrRecognized = "recognized";
inline constexpr const char* kOcrEmpty = "empty";
inline constexpr const char* kOcrFailed = "failed";

struct PageRecord {
  std::vector<std::string> lines;
  std::map<int, int> headings;    // line index → level 1–6
  std::map<int, int> paragraphs;  // line index → structure paragraph number
  std::optional<std::string> ocr;
  std::optional<std::string> bodyTitle;
};

struct ReadPage {
  PageRecord record;
  std::vector<LayoutLine> layout;
};

// The page record and the layout lines as the version record carries them (`pages` items and
// `pdfLayout` items); optional fields are left out when absent, a missing box is written as
// null bounds.
Json pageRecordJson(const PageRecord& page);
Json layoutJson(const std::vector<LayoutLine>& lines);

// The smallest box holding both; `into` absent takes `box` as it is.
void growBox(std::optional<Box>& into, const Box& box);

// UTF-16 code units of a UTF-8 text (4-byte sequences count two).
std::size_t utf16Length(std::string_view text);

// The label telling where a page's text came from, shown with each page.
std::string pageTextSource(const PageRecord& page);

}  // namespace quillo::pdf
