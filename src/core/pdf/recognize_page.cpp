/*
 * Recognises one page, or only its planned region, and merges the result with the native text
 * layer. recognizePage sizes a Canvas from the page and the plan's region, then draws that slice
 * inside an OCR session with ignored pictures skipped. It whitens everything that must not be read
 * and reads either the whole slice or each area; single-glyph areas are read last and filtered by
 * keepsGlyph. layoutOf turns the recognised lines into LayoutLines, which are sorted together with
 * any native lines by position, and each native line's heading and paragraph entries follow it. A
 * failed session yields failedPage, which keeps only the native lines.
 */
#include "core/pdf/recognize_page.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "core/pdf/text_likeness.h"
#include "core/util/utf8.h"

namespace quillo::pdf {
namespace {

// 300 dpi, but at most 4000 pixels along the longer side and 8 million pixels in all: more
// gives the engine nothing and costs memory.
constexpr double kDotsPerPoint = 300.0 / 72;
constexpr double kMaxSide = 4000;
constexpr double kMaxPixels = 8e6;
// Confidence a single glyph needs to be kept: one letter or digit inside a line of text, or
// one digit or Han character standing alone (where a stray mark is read as one more easily).
constexpr float kInlineConfidence = 65;
constexpr float kIsolatedConfidence = 80;

// Inclusive code-point ranges; cleanRecognizedText and keepsGlyph treat only these as Han.
bool isHan(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2E99) || (c >= 0x2E9B && c <= 0x2EF3) ||
         (c >= 0x2F00 && c <= 0x2FD5) || c == 0x3005 || c == 0x3007 ||
         (c >= 0x3021 && c <= 0x3029) || (c >= 0x3038 && c <= 0x303B) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFA6D) || (c >= 0xFA70 && c <= 0xFAD9) ||
         (c >= 0x20000 && c <= 0x2A6DF) || (c >= 0x2A700 && c <= 0x2EBE0) ||
         (c >= 0x2F800 && c <= 0x2FA1D) || (c >= 0x30000 && c <= 0x323AF);
}

std::vector<char32_t> codePoints(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = 0;
    pos = nextCodePoint(text, pos, c);
    out.push_back(c);
  }
  return out;
}

// Uses ICU's general category: all letter kinds and the three number categories count, while
// punctuation and symbols do not.
bool isLetterOrDigit(char32_t c) {
  const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
  switch (type) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

// Whether a single-glyph area keeps the line it read.
bool keepsGlyph(const OcrLine& line, const std::string& text, const std::string& single) {
  // Exactly one code point is required. An inline glyph may be any letter or number at confidence
  // 65 or more. Any other marker accepts only ASCII digits or Han characters at 80 or more, so an
  // isolated "A" at 95 is dropped while "7" at 85 is kept.
  const auto points = codePoints(text);
  if (points.size() != 1) return false;
  if (single == kSingleInline)
    return isLetterOrDigit(points[0]) && line.confidence >= kInlineConfidence;
  const bool digitOrHan = (points[0] >= '0' && points[0] <= '9') || isHan(points[0]);
  return digitOrHan && line.confidence >= kIsolatedConfidence;
}

// pageWidth and pageHeight give the whole page at scale, and region is the slice's place on it.
// onCanvas subtracts the slice origin and toPage adds it back before dividing.
struct Canvas {
  PixelRect region;  // on the whole page at `scale`
  double scale = 1;
  double pageWidth = 0, pageHeight = 0;  // pixels
  // A rectangle in page fractions, on the canvas.
  PixelRect onCanvas(const Box& box) const {
    PixelRect r = outwardPixels(box, pageWidth, pageHeight);
    return {r.left - region.left, r.top - region.top, r.right - region.left, r.bottom - region.top};
  }
  Box toPage(const PixelRect& r) const {
    return {(region.left + r.left) / pageWidth, (region.top + r.top) / pageHeight,
            (region.left + r.right) / pageWidth, (region.top + r.bottom) / pageHeight};
  }
};

// Left and top are clamped first, then right and bottom between them and the edge, so width and
// height are never negative.
PixelRect clipTo(PixelRect r, int width, int height) {
  r.left = std::clamp(r.left, 0, width), r.right = std::clamp(r.right, r.left, width);
  r.top = std::clamp(r.top, 0, height), r.bottom = std::clamp(r.bottom, r.top, height);
  return r;
}

// Each cleaned word is searched for after the previous match, so repeated words map to successive
// places; a word that is not found is skipped. start is a UTF-16 offset, e.g. "c" in "ab c" starts
// at 3.
LayoutLine layoutOf(const OcrLine& line, const std::string& text, const Canvas& canvas) {
  LayoutLine out;
  out.text = text;
  out.box = canvas.toPage(line.box);
  std::size_t from = 0;
  for (const auto& word : line.words) {
    const std::string piece = cleanRecognizedText(word.text);
    if (piece.empty()) continue;
    const std::size_t at = text.find(piece, from);
    if (at == std::string::npos) continue;
    Piece p;
    p.start = utf16Length(std::string_view(text).substr(0, at));
    p.text = piece;
    p.box = canvas.toPage(word.box);
    p.dx = p.box.right - p.box.left;
    out.runs.push_back(std::move(p));
    from = at + piece.size();
  }
  return out;
}

// Paints white everything outside the areas' rectangles: only the areas are read.
void keepOnly(Bitmap& bitmap, const std::vector<std::pair<PixelRect, std::string>>& areas) {
  // Per row, the covering spans are sorted and the gaps whitened, and x tracks the furthest right
  // edge, so overlapping spans merge. For width 100 with spans [10,30) and [20,50), columns 0–10
  // and 50–100 turn white.
  std::vector<std::pair<int, int>> spans;  // per row, the kept column spans
  for (int y = 0; y < bitmap.height; ++y) {
    spans.clear();
    for (const auto& [r, single] : areas) {
      if (y >= r.top && y < r.bottom && r.width() > 0) spans.emplace_back(r.left, r.right);
    }
    std::sort(spans.begin(), spans.end());
    int x = 0;
    for (const auto& [from, to] : spans) {
      if (from > x) bitmap.whiten(x, y, from, y + 1);
      x = std::max(x, to);
    }
    if (x < bitmap.width) bitmap.whiten(x, y, bitmap.width, y + 1);
  }
}

// Copies the plan's native lines in order and re-keys headings and paragraphs from each line's
// original index to its place here. Without a plan, the page has no lines.
ReadPage failedPage(const RecognitionPlan* plan, const std::map<int, int>& headings,
                    const std::map<int, int>& paragraphs) {
  ReadPage out;
  if (plan != nullptr) {
    for (std::size_t i = 0; i < plan->native.size(); ++i) {
      const auto& n = plan->native[i];
      const int at = static_cast<int>(i);
      if (auto h = headings.find(n.index); h != headings.end()) out.record.headings[at] = h->second;
      if (auto p = paragraphs.find(n.index); p != paragraphs.end())
        out.record.paragraphs[at] = p->second;
      out.record.lines.push_back(n.line.text);
      out.layout.push_back(n.line);
    }
  }
  out.record.ocr = kOcrFailed;
  return out;
}

}  // namespace

std::string cleanRecognizedText(std::string_view text) {
  // A run of spaces or tabs is dropped only when Han characters stand on both sides; i then jumps
  // to the run's end. For "版本 A 与\t版本", the spaces around A stay and only the tab goes.
  const auto points = codePoints(trimWhitespace(text));
  std::string out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const char32_t c = points[i];
    if ((c == ' ' || c == '\t') && !out.empty()) {
      std::size_t next = i;
      while (next < points.size() && (points[next] == ' ' || points[next] == '\t')) ++next;
      if (next < points.size() && isHan(points[next]) && i > 0 && isHan(points[i - 1])) {
        i = next - 1;
        continue;
      }
    }
    appendUtf8(out, c);
  }
  return out;
}

ReadPage recognizePage(PdfDocument& document, int page, const RecognitionPlan* plan,
                       const std::map<int, int>& headings, const std::map<int, int>& paragraphs,
                       OcrHandle& ocr, const std::string& progressText,
                       const std::atomic<bool>* cancelled) {
  const PageSize size = document.pageSize(page);
  Canvas canvas;
  // The smallest of three limits wins. For 612 by 792 points: 4.167 at 300 dpi, 5.05 from the side
  // limit, and sqrt(8e6/484704) ≈ 4.06 from the pixel limit, giving about 2486 by 3218 pixels.
  canvas.scale = std::min({kDotsPerPoint, kMaxSide / std::max(size.width, size.height),
                           std::sqrt(kMaxPixels / (size.width * size.height))});
  canvas.pageWidth = size.width * canvas.scale;
  canvas.pageHeight = size.height * canvas.scale;
  const Box region = plan != nullptr ? plan->region : Box{0, 0, 1, 1};
  canvas.region = clipTo(outwardPixels(region, canvas.pageWidth, canvas.pageHeight),
                         static_cast<int>(std::ceil(canvas.pageWidth)),
                         static_cast<int>(std::ceil(canvas.pageHeight)));
  // A region with no pixels returns the native lines with ocr marked empty.
  if (canvas.region.width() <= 0 || canvas.region.height() <= 0) {
    ReadPage empty = failedPage(plan, headings, paragraphs);
    empty.record.ocr = kOcrEmpty;
    return empty;
  }

  struct Found {
    OcrLine line;
    std::string text;
  };
  std::vector<Found> found;
  // found is filled inside the callback and read only after ocr.run reports success.
  auto recognized = ocr.run(progressText, cancelled, [&](OcrSession& session) -> Result<Unit> {
    RenderRequest request;
    request.scale = canvas.scale;
    request.slice = canvas.region;
    request.cancelled = cancelled;
    // Pictures the plan found to hold no text are left out of this drawing.
    if (plan != nullptr) request.skipImages = plan->ignoredImages;
    auto drawn = renderPage(document, page, request);
    if (!drawn) return fail(drawn.error());
    Bitmap& bitmap = drawn->bitmap;
    const PixelRect whole{0, 0, bitmap.width, bitmap.height};

    std::vector<std::pair<PixelRect, std::string>> areas;
    if (plan != nullptr) {
      for (const auto& a : plan->areas)
        areas.emplace_back(clipTo(canvas.onCanvas(a.box), bitmap.width, bitmap.height), a.single);
    }
    // With one area, the slice already equals that area, so whitening outside the areas is needed
    // only for two or more.
    if (areas.size() > 1) keepOnly(bitmap, areas);
    if (plan != nullptr) {
      // Native boxes are whitened after keepOnly, so text already in the text layer is not read a
      // second time, even inside an area.
      for (const auto& n : plan->native) {
        const PixelRect r = canvas.onCanvas(*n.line.box);
        bitmap.whiten(r.left, r.top, r.right, r.bottom);
      }
    }

    const double dpi = canvas.scale * 72;
    // Reads one rectangle, in single-character mode when single is set, and keeps each cleaned
    // non-empty line. Single-glyph lines must also pass keepsGlyph, and an empty rectangle counts
    // as success.
    auto take = [&](const PixelRect& rect, const std::string& single) -> Result<Unit> {
      if (rect.width() <= 0 || rect.height() <= 0) return Unit{};
      auto lines = session.recognize(bitmap, dpi, rect, !single.empty());
      if (!lines) return fail(lines.error());
      for (auto& line : *lines) {
        std::string text = cleanRecognizedText(line.text);
        if (text.empty()) continue;
        if (!single.empty() && !keepsGlyph(line, text, single)) continue;
        found.push_back({std::move(line), std::move(text)});
      }
      return Unit{};
    };
    const bool anySingle =
        std::any_of(areas.begin(), areas.end(), [](const auto& a) { return !a.second.empty(); });
    // Without single-glyph areas the whole slice is read at once. Otherwise, plain areas are read
    // first and single-glyph areas after them, and the first engine error ends the session.
    if (!anySingle) return take(whole, "");
    for (const auto& [rect, single] : areas) {
      if (single.empty()) {
        if (auto r = take(rect, ""); !r) return r;
      }
    }
    for (const auto& [rect, single] : areas) {
      if (!single.empty()) {
        if (auto r = take(rect, single); !r) return r;
      }
    }
    return Unit{};
  });
  if (!recognized) return failedPage(plan, headings, paragraphs);

  // Recognised lines, then the native ones among them by position.
  struct Entry {
    LayoutLine line;
    int nativeIndex = -1;
  };
  std::vector<Entry> entries;
  entries.reserve(found.size() + (plan != nullptr ? plan->native.size() : 0));
  // Recognised lines come first with nativeIndex -1. The stable sort interleaves them with native
  // lines, so at equal positions the recognised line stays first.
  for (const auto& f : found) entries.push_back({layoutOf(f.line, f.text, canvas), -1});
  const bool withNative = plan != nullptr && !plan->native.empty();
  if (withNative) {
    for (const auto& n : plan->native) entries.push_back({n.line, n.index});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      if (a.line.box->top != b.line.box->top) return a.line.box->top < b.line.box->top;
      return a.line.box->left < b.line.box->left;
    });
  }
  ReadPage out;
  // at is the final position. Heading and paragraph entries keyed by a native index move to it,
  // and recognised lines get none.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int at = static_cast<int>(i);
    if (entries[i].nativeIndex >= 0) {
      if (auto h = headings.find(entries[i].nativeIndex); h != headings.end())
        out.record.headings[at] = h->second;
      if (auto p = paragraphs.find(entries[i].nativeIndex); p != paragraphs.end())
        out.record.paragraphs[at] = p->second;
    }
    out.record.lines.push_back(entries[i].line.text);
    out.layout.push_back(std::move(entries[i].line));
  }
  if (found.empty()) {
    out.record.ocr = kOcrEmpty;
  } else {
    out.record.ocr = kOcrRecognized;
    // Only a page that also has native lines gets bodyTitle, set to the first line the engine
    // returned.
    if (withNative) out.record.bodyTitle = found.front().text;
  }
  return out;
}

}  // namespace quillo::pdf
