/*
 * Writes page records and layout lines as JSON, and provides small helpers: a box union, the
 * UTF-16 length of UTF-8 text, and the label for where a page's text came from.
 */
#include "core/pdf/page_model.h"

#include <algorithm>

#include "core/util/utf8.h"

namespace quillo::pdf {
namespace {

Json lineMap(const std::map<int, int>& map) {
  Json out = Json::object();
  auto& fields = out.get_ref<Json::object_t&>();
  for (const auto& [line, value] : map) fields.emplace_back(std::to_string(line), value);
  return out;
}

void putBox(Json& out, const std::optional<Box>& box) {
  if (box) {
    out["left"] = box->left;
    out["top"] = box->top;
    out["right"] = box->right;
    out["bottom"] = box->bottom;
  } else {
    // Unbounded: the web view's JSON writes infinities as null.
    for (const char* field : {"left", "top", "right", "bottom"}) out[field] = nullptr;
  }
}

}  // namespace

// `lines` is always written, as an empty array when the page has none. The other four fields
// appear only when they are set or non-empty.
Json pageRecordJson(const PageRecord& page) {
  Json out = objectWithRoom(5);
  Json lines = Json::array();
  for (const auto& line : page.lines) lines.push_back(line);
  out["lines"] = std::move(lines);
  if (!page.headings.empty()) out["headings"] = lineMap(page.headings);
  if (!page.paragraphs.empty()) out["paragraphs"] = lineMap(page.paragraphs);
  if (page.ocr) out["ocr"] = *page.ocr;
  if (page.bodyTitle) out["bodyTitle"] = *page.bodyTitle;
  return out;
}

Json layoutJson(const std::vector<LayoutLine>& lines) {
  Json out = Json::array();
  for (const auto& line : lines) {
    Json item = objectWithRoom(6);
    item["text"] = line.text;
    putBox(item, line.box);
    Json runs = Json::array();
    for (const auto& piece : line.runs) {
      Json run = objectWithRoom(9);
      run["start"] = piece.start;
      run["text"] = piece.text;
      // The key is left out when the font is empty, as it is for recognised pieces.
      if (!piece.font.empty()) run["font"] = piece.font;
      putBox(run, piece.box);
      run["dx"] = piece.dx;
      run["dy"] = piece.dy;
      runs.push_back(std::move(run));
    }
    item["runs"] = std::move(runs);
    out.push_back(std::move(item));
  }
  return out;
}

// Example: `into` {0.1, 0.2, 0.3, 0.25} grown by {0.05, 0.22, 0.4, 0.3} becomes {0.05, 0.2, 0.4,
// 0.3}.
void growBox(std::optional<Box>& into, const Box& box) {
  if (!into) {
    into = box;
    return;
  }
  into->left = std::min(into->left, box.left);
  into->top = std::min(into->top, box.top);
  into->right = std::max(into->right, box.right);
  into->bottom = std::max(into->bottom, box.bottom);
}

// Example: "a€" followed by a 4-byte emoji is 1 + 1 + 2 = 4 units, although it is 8 bytes.
std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = 0;
    pos = nextCodePoint(text, pos, c);
    units += utf16Units(c);
  }
  return units;
}

// With no OCR the label depends only on whether the page has lines. With OCR, the native-plus-OCR
// label is chosen when a body title exists, or when OCR did not succeed and native lines remain. A
// failed or empty OCR result adds its suffix.
std::string pageTextSource(const PageRecord& page) {
  if (!page.ocr) return page.lines.empty() ? "空白页" : "原生文字层";
  const bool recognized = *page.ocr == kOcrRecognized;
  // Example: OCR failed, one native line, no body title: withNative is true, and the label is the
  // native-plus-OCR one with the failure suffix.
  const bool withNative = page.bodyTitle.has_value() || (!recognized && !page.lines.empty());
  std::string label = withNative ? "原生文字层 + 本机 OCR" : "本机 OCR";
  if (*page.ocr == kOcrFailed) label += "（失败）";
  if (*page.ocr == kOcrEmpty) label += "（未识别到文字）";
  return label;
}

}  // namespace quillo::pdf
