/*
 * Lays out paragraphs of styled runs into lines, and draws short strings as outline paths. Each
 * code point gets a face through the process-wide FontBook, which asks fontconfig and caches
 * answers under one mutex. Stretches that share a run and a face are shaped by HarfBuzz for
 * advances. ICU then marks where lines may start, and a greedy loop fills each line up to its
 * width before buildLine groups the characters into pieces. Faces are never freed, so the face
 * pointers held in Glyphed stay valid for the life of the process.
 */
#include "core/slides/text_layout.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "core/util/utf8.h"

namespace quillo::slides {

// Owns one HarfBuzz face and font. Copying is deleted because the destructor destroys both, and a
// copy would destroy them twice. The font's scale equals upem, so HarfBuzz answers in font units,
// and metrics keep their FontMetrics defaults when the OpenType values are missing.
struct FontFace {
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  double upem = 1000;
  std::string family;
  FontMetrics metrics;

  FontFace() = default;
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace() {
    hb_font_destroy(font);  // both accept null
    hb_face_destroy(face);
  }
};

namespace {

// Font names come from the deck: one longer than any real family name is not looked up.
constexpr std::size_t kMaxFontNameBytes = 128;
// Distinct (name, weight, slant, script) requests remembered; a deck naming more fonts than
// this (only a crafted one does) gets the default face for the rest instead of growing the map.
constexpr std::size_t kMaxFontRequests = 512;
// Default tab stops every inch (96 px), as presentation programs place them.
constexpr double kTabStopPx = 96;

// These are the characters that may hang past the right edge and are trimmed from a line's drawn
// end: space, ideographic space, no-break space and tab.
bool isSpace(char32_t c) { return c == ' ' || c == 0x3000 || c == 0xA0 || c == '\t'; }

// requests_ maps a request key to a face, and faces_ owns each loaded face keyed by file and
// index. Several names that resolve to one font file therefore share a single FontFace. Entries
// are never removed.
class FontBook {
 public:
  static FontBook& instance() {
    static FontBook book;
    return book;
  }

  // The face for a request; never null.
  const FontFace* face(const std::string& name, bool bold, bool italic, bool eastAsian) {
    // An overlong name is looked up as the system default but keeps its style suffix. For example,
    // "Calibri", bold, not italic, latin gives the key "Calibri|bul".
    std::string key = name.size() > kMaxFontNameBytes ? std::string() : name;
    const std::string requested = key;
    key += bold ? "|b" : "|r";
    key += italic ? "i" : "u";
    key += eastAsian ? "e" : "l";
    std::lock_guard lock(mutex_);
    // Failed matches are stored as the default face, so fontconfig is asked about a missing family
    // only once.
    if (auto it = requests_.find(key); it != requests_.end()) return it->second;
    // At the cap the default is answered without storing the request, so the map stops growing.
    if (requests_.size() >= kMaxFontRequests) return defaultFaceLocked(eastAsian);
    const FontFace* found = matchLocked(requested, bold, italic, eastAsian);
    if (found == nullptr) found = defaultFaceLocked(eastAsian);
    requests_.emplace(key, found);
    return found;
  }

  // A face holding `c` for text that the requested faces cannot show.
  const FontFace* fallback(char32_t c) {
    // Both candidates come through face(), so they are cached like any request. If neither has the
    // glyph, the latin default face is returned without a check.
    for (const FontFace* candidate :
         {face("Noto Sans CJK SC", false, false, true), face("DejaVu Sans", false, false, false)}) {
      if (hasGlyph(candidate, c)) return candidate;
    }
    return face("", false, false, false);
  }

  // This is a cmap lookup only; a nonzero result means the code point maps to a glyph.
  static bool hasGlyph(const FontFace* face, char32_t c) {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(face->font, c, &glyph) != 0;
  }

 private:
  // FcInit runs once, because the function-local static in instance() is constructed on first use
  // only.
  FontBook() { FcInit(); }

  // The '|default' keys cannot equal a request key, since every request key ends in b or r, then i
  // or u, then e or l.
  const FontFace* defaultFaceLocked(bool eastAsian) {
    const std::string key = eastAsian ? "|default-ea" : "|default";
    if (auto it = requests_.find(key); it != requests_.end()) return it->second;
    const FontFace* found = matchLocked("", false, false, eastAsian);
    requireFace(found);
    requests_.emplace(key, found);
    return found;
  }

  // Without any usable font the system cannot draw text at all: that is a broken install,
  // not bad input.
  static void requireFace(const FontFace* found) {
    if (found == nullptr) {
      std::fprintf(stderr, "slides: fontconfig found no usable font\n");
      std::abort();
    }
  }

  // An empty name asks for "sans-serif", and East-Asian requests add the zh-cn language so
  // fontconfig prefers a face covering Chinese. Config and default substitution must run before
  // FcFontMatch. The function gives null when there is no match, the match has no file, or
  // HarfBuzz cannot read that file.
  const FontFace* matchLocked(const std::string& name, bool bold, bool italic, bool eastAsian) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(
        pattern, FC_FAMILY,
        reinterpret_cast<const FcChar8*>(name.empty() ? "sans-serif" : name.c_str()));
    if (eastAsian) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return nullptr;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    const FontFace* out = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      // The index selects a face within a font collection; it stays 0 when absent.
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetString(match, FC_FAMILY, 0, &family);
      out = loadLocked(reinterpret_cast<const char*>(file), index,
                       family != nullptr ? reinterpret_cast<const char*>(family) : "");
    }
    FcPatternDestroy(match);
    return out;
  }

  const FontFace* loadLocked(const std::string& file, int index, const std::string& family) {
    const std::string key = file + "#" + std::to_string(index);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    // An unreadable file gives null, and callers then fall back to the default face.
    if (blob == nullptr) return nullptr;
    auto face = std::make_unique<FontFace>();
    face->face = hb_face_create(blob, static_cast<unsigned>(index));
    hb_blob_destroy(blob);
    // The max with 1 keeps the later divisions by upem finite.
    face->upem = std::max(1u, hb_face_get_upem(face->face));
    face->font = hb_font_create(face->face);
    const int upem = static_cast<int>(face->upem);
    hb_font_set_scale(face->font, upem, upem);
    hb_font_make_immutable(face->font);
    face->family = family;
    hb_position_t ascender = 0, descender = 0, gap = 0;
    // Metrics are replaced only when both ascender and descender exist. The descender is negative
    // in OpenType and is negated here. For example, upem 2048, ascender 1854 and descender -434
    // give an ascent of about 0.905 and a descent of about 0.212.
    if (hb_ot_metrics_get_position(face->font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender) &&
        hb_ot_metrics_get_position(face->font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER,
                                   &descender)) {
      hb_ot_metrics_get_position(face->font, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &gap);
      face->metrics.ascent = ascender / face->upem;
      face->metrics.descent = -descender / face->upem;
      face->metrics.lineGap = gap / face->upem;
    }
    const FontFace* out = face.get();
    faces_.emplace(key, std::move(face));
    return out;
  }

  std::mutex mutex_;
  std::map<std::string, const FontFace*> requests_;
  std::map<std::string, std::unique_ptr<FontFace>> faces_;
};

// The character's script picks which of the run's two names to try first. Newline and tab keep
// that face unchecked because only its metrics are used. Otherwise the other name is tried with
// the opposite East-Asian flag, then the fallback faces.
const FontFace* faceFor(const RunFont& font, char32_t c) {
  auto& book = FontBook::instance();
  const bool eastAsian = isEastAsian(c);
  const FontFace* first =
      book.face(eastAsian ? font.eastAsian : font.latin, font.bold, font.italic, eastAsian);
  if (c == '\n' || c == '\t' || FontBook::hasGlyph(first, c)) return first;
  const FontFace* other =
      book.face(eastAsian ? font.latin : font.eastAsian, font.bold, font.italic, !eastAsian);
  if (FontBook::hasGlyph(other, c)) return other;
  return book.fallback(c);
}

// One entry per code point. Its byte range into the run's text lets pieces copy the exact UTF-8.
struct Glyphed {
  char32_t c = 0;
  std::size_t run = 0;
  std::size_t byteStart = 0;  // in the run's text
  std::size_t byteEnd = 0;
  const FontFace* face = nullptr;
  double advance = 0;
  bool breakBefore = false;  // a line may start at this character
};

// Shapes the characters [begin, end) of one run in one face, filling their advances; a cluster's
// advance goes to its first character.
void shape(const StyledRun& run, std::vector<Glyphed>& chars, std::size_t begin, std::size_t end) {
  // The caller guarantees that every character in [begin, end) shares this face and run. The whole
  // run text is handed to HarfBuzz with an item offset and length, so shaping sees surrounding
  // context and cluster values are byte offsets into run.text.
  const FontFace* face = chars[begin].face;
  hb_buffer_t* buffer = hb_buffer_create();
  const auto start = static_cast<unsigned>(chars[begin].byteStart);
  const auto length = static_cast<int>(chars[end - 1].byteEnd - chars[begin].byteStart);
  hb_buffer_add_utf8(buffer, run.text.data(), static_cast<int>(run.text.size()), start, length);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(face->font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
  // For example, 24 px at upem 2048 gives 0.01171875 px per unit, so a 1229-unit advance becomes
  // about 14.4 px.
  const double scale = run.sizePx / face->upem;
  std::size_t i = begin;
  for (unsigned g = 0; g < count; ++g) {
    const std::size_t cluster = info[g].cluster;
    // Clusters are byte offsets; find the character starting there (clusters only grow in
    // left-to-right text, and are found from the start otherwise).
    if (i >= end || chars[i].byteStart > cluster) i = begin;
    while (i < end && chars[i].byteEnd <= cluster) ++i;
    // Every glyph of a cluster adds to the cluster's first character, while the other characters
    // of the cluster keep 0 from shaping.
    if (i < end) chars[i].advance += position[g].x_advance * scale;
  }
  for (std::size_t k = begin; k < end; ++k) {
    // Spacing goes on every character except a forced break, including characters with zero
    // advance inside a cluster.
    if (chars[k].c != '\n') chars[k].advance += run.spacingPx;
  }
  hb_buffer_destroy(buffer);
}

// Marks the characters a line may start with, by ICU's line breaker (words, ideographs).
void findBreaks(std::vector<Glyphed>& chars) {
  // The text is rebuilt as UTF-16 with a map from each UTF-16 unit to its character, plus one end
  // entry equal to chars.size(). For "a😀b", units 0, 1, 2 and 3 map to characters 0, 1, 1 and 2,
  // and unit 4 maps to 3.
  icu::UnicodeString text;
  std::vector<std::size_t> unitToChar;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    text.append(static_cast<UChar32>(chars[i].c));
    for (std::size_t u = 0; u < utf16Units(chars[i].c); ++u) unitToChar.push_back(i);
  }
  unitToChar.push_back(chars.size());
  // The iterator is kept per thread because one ICU BreakIterator must not be used from two
  // threads at once. A failed creation stays null for that thread, so later calls take the
  // fallback.
  thread_local std::unique_ptr<icu::BreakIterator> breaker = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createLineInstance(icu::Locale::getSimplifiedChinese(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  if (breaker == nullptr) {
    // Without ICU's data, break after spaces and around ideographs.
    for (std::size_t i = 1; i < chars.size(); ++i)
      chars[i].breakBefore =
          isSpace(chars[i - 1].c) || isEastAsian(chars[i].c) || isEastAsian(chars[i - 1].c);
    return;
  }
  breaker->setText(text);
  // Boundary 0 is skipped since the line's first character needs no mark. The end boundary maps to
  // chars.size() and is skipped too. Marks are only set, never cleared; they start false.
  for (int32_t at = breaker->first(); at != icu::BreakIterator::DONE; at = breaker->next()) {
    // The text's end is a boundary too, with no character after it.
    const auto unit = static_cast<std::size_t>(at);
    if (unit > 0 && unit < unitToChar.size() && unitToChar[unit] < chars.size())
      chars[unitToChar[unit]].breakBefore = true;
  }
}

// Trailing spaces and the newline still move x but are left out of pieces and width. A new piece
// starts when the run or family changes, or after a tab.
LaidOutLine buildLine(const std::vector<StyledRun>& runs, const std::vector<Glyphed>& chars,
                      std::size_t begin, std::size_t end) {
  LaidOutLine line;
  // Trailing spaces and the forced break itself are not drawn.
  std::size_t drawnEnd = end;
  while (drawnEnd > begin && (isSpace(chars[drawnEnd - 1].c) || chars[drawnEnd - 1].c == '\n'))
    --drawnEnd;
  double x = 0;
  LinePiece* piece = nullptr;
  for (std::size_t i = begin; i < end; ++i) {
    const Glyphed& g = chars[i];
    const StyledRun& run = runs[g.run];
    const FontMetrics& m = g.face->metrics;
    if (g.c != '\n') {
      // Half the line gap is added above and half below, and the largest value over the line's
      // characters wins. A newline is skipped so a bigger run that holds only the break does not
      // raise the line.
      line.ascent = std::max(line.ascent, (m.ascent + m.lineGap / 2) * run.sizePx);
      line.descent = std::max(line.descent, (m.descent + m.lineGap / 2) * run.sizePx);
      line.maxSizePx = std::max(line.maxSizePx, run.sizePx);
    }
    double advance = g.advance;
    // A tab reaches the next multiple of 96 px. At x 100 that is 192, an advance of 92. At x
    // exactly 96 it jumps a full stop, to 192.
    if (g.c == '\t') advance = (std::floor(x / kTabStopPx) + 1) * kTabStopPx - x;
    if (i < drawnEnd && g.c != '\t') {
      if (piece == nullptr || piece->run != g.run || piece->family != g.face->family) {
        line.pieces.push_back(LinePiece{{}, x, 0, g.face->family, g.run, run.sizePx});
        // The pointer is taken after push_back, and no earlier piece pointer is used again, so
        // reallocation does not leave it dangling.
        piece = &line.pieces.back();
      }
      piece->text.append(run.text, g.byteStart, g.byteEnd - g.byteStart);
      piece->width += advance;
    } else {
      piece = nullptr;
    }
    x += advance;
    // Updated only for drawn characters, so trailing spaces do not widen the line.
    if (i < drawnEnd) line.width = x;
  }
  // A line holding nothing but a forced break is as tall as the break's own run.
  if (line.maxSizePx == 0 && end > begin && chars[end - 1].c == '\n') {
    const Glyphed& g = chars[end - 1];
    const FontMetrics& m = g.face->metrics;
    line.ascent = (m.ascent + m.lineGap / 2) * runs[g.run].sizePx;
    line.descent = (m.descent + m.lineGap / 2) * runs[g.run].sizePx;
    line.maxSizePx = runs[g.run].sizePx;
  }
  return line;
}

}  // namespace

bool isEastAsian(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// First every code point is decoded and given a face. An empty paragraph returns one line sized
// from emptyFont. Otherwise shaping, break marking and greedy line filling run in that order,
// since line filling needs both advances and break marks.
std::vector<LaidOutLine> layoutParagraph(const std::vector<StyledRun>& runs, double firstWidth,
                                         double otherWidth, bool wrap, const RunFont& emptyFont,
                                         double emptySizePx) {
  std::vector<Glyphed> chars;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::string& text = runs[r].text;
    for (std::size_t pos = 0; pos < text.size();) {
      char32_t c = 0;
      const std::size_t next = nextCodePoint(text, pos, c);
      chars.push_back(Glyphed{c, r, pos, next, faceFor(runs[r].font, c), 0, false});
      pos = next;
    }
  }
  std::vector<LaidOutLine> lines;
  if (chars.empty()) {
    const FontMetrics m = fontMetrics(emptyFont);
    LaidOutLine empty;
    empty.ascent = (m.ascent + m.lineGap / 2) * emptySizePx;
    empty.descent = (m.descent + m.lineGap / 2) * emptySizePx;
    empty.maxSizePx = emptySizePx;
    lines.push_back(std::move(empty));
    return lines;
  }
  // Each shaped stretch is the longest span sharing run and face. A run alternating Latin and
  // Chinese is shaped in several pieces, and no shaping crosses a run boundary.
  for (std::size_t begin = 0; begin < chars.size();) {
    std::size_t end = begin + 1;
    while (end < chars.size() && chars[end].run == chars[begin].run &&
           chars[end].face == chars[begin].face)
      ++end;
    shape(runs[chars[begin].run], chars, begin, end);
    begin = end;
  }
  findBreaks(chars);

  std::size_t start = 0;
  while (start < chars.size()) {
    const double limit = lines.empty() ? firstWidth : otherWidth;
    double x = 0;
    // When lastBreak equals start, no opportunity has been found past the line's first character.
    std::size_t lastBreak = start;  // a break opportunity after `start`, if any
    std::size_t i = start;
    std::size_t end = chars.size();
    for (; i < chars.size(); ++i) {
      const Glyphed& g = chars[i];
      if (g.c == '\n') {
        end = i + 1;
        break;
      }
      if (i > start && g.breakBefore) lastBreak = i;
      const double advance =
          g.c == '\t' ? (std::floor(x / kTabStopPx) + 1) * kTabStopPx - x : g.advance;
      // Spaces may hang past the edge; anything else that does not fit starts a new line.
      if (wrap && i > start && !isSpace(g.c) && x + advance > limit + 0.01) {
        end = lastBreak > start ? lastBreak : i;
        break;
      }
      x += advance;
    }
    // end includes a terminating newline, which buildLine leaves undrawn.
    lines.push_back(buildLine(runs, chars, start, end));
    // A paragraph ending in a forced break gets its empty last line.
    if (end == chars.size() && chars.back().c == '\n') {
      LaidOutLine empty;
      const StyledRun& last = runs[chars.back().run];
      const FontMetrics& m = chars.back().face->metrics;
      empty.ascent = (m.ascent + m.lineGap / 2) * last.sizePx;
      empty.descent = (m.descent + m.lineGap / 2) * last.sizePx;
      empty.maxSizePx = last.sizePx;
      lines.push_back(std::move(empty));
    }
    // end is always greater than start, so the loop advances and finishes with end equal to
    // chars.size().
    start = end;
  }
  return lines;
}

// Huge widths with wrap off mean only forced breaks split the text. Only the first line's width is
// answered, so text after a '\n' is not measured, and trailing spaces are excluded.
double measureText(const std::string& text, const RunFont& font, double sizePx) {
  const auto lines =
      layoutParagraph({StyledRun{text, font, sizePx, 0, 0}}, 1e9, 1e9, false, font, sizePx);
  return lines.empty() ? 0 : lines.front().width;
}

// Only the latin name is used, as a non-East-Asian request, with no per-character fallback.
FontMetrics fontMetrics(const RunFont& font) {
  return FontBook::instance().face(font.latin, font.bold, font.italic, false)->metrics;
}

namespace {

struct OutlineSink {
  std::string path;
  double x0, y0, scale;
  void point(float x, float y) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f %.2f", x0 + x * scale, y0 - y * scale);
    path += buffer;
  }
};

void moveTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  auto* sink = static_cast<OutlineSink*>(data);
  sink->path += 'M';
  sink->point(x, y);
}
void lineTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  auto* sink = static_cast<OutlineSink*>(data);
  sink->path += 'L';
  sink->point(x, y);
}
void quadTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y,
            void*) {
  auto* sink = static_cast<OutlineSink*>(data);
  sink->path += 'Q';
  sink->point(cx, cy);
  sink->path += ' ';
  sink->point(x, y);
}
void cubicTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x,
             float c2y, float x, float y, void*) {
  auto* sink = static_cast<OutlineSink*>(data);
  sink->path += 'C';
  sink->point(c1x, c1y);
  sink->path += ' ';
  sink->point(c2x, c2y);
  sink->path += ' ';
  sink->point(x, y);
}
void closePath(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  static_cast<OutlineSink*>(data)->path += 'Z';
}

// Built once and made immutable, so every call shares the same callbacks, and they are never
// destroyed.
hb_draw_funcs_t* drawFuncs() {
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* made = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(made, moveTo, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(made, lineTo, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(made, quadTo, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(made, cubicTo, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(made, closePath, nullptr, nullptr);
    hb_draw_funcs_make_immutable(made);
    return made;
  }();
  return funcs;
}

}  // namespace

// No shaping is done: each code point takes its face's nominal glyph and the pen moves by that
// glyph's horizontal advance. There is no kerning, no letter spacing, no tab stop or line break.
// Characters without a glyph are skipped without moving the pen.
std::string textOutlinePath(const std::string& text, const RunFont& font, double sizePx, double x,
                            double y) {
  std::string out;
  double pen = x;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = 0;
    pos = nextCodePoint(text, pos, c);
    const FontFace* face = faceFor(font, c);
    hb_codepoint_t glyph = 0;
    if (hb_font_get_nominal_glyph(face->font, c, &glyph) == 0) continue;
    const double scale = sizePx / face->upem;
    // A fresh sink per glyph puts that glyph's origin at the current pen.
    OutlineSink sink{{}, pen, y, scale};
    hb_font_get_glyph_shape(face->font, glyph, drawFuncs(), &sink);
    out += sink.path;
    pen += hb_font_get_glyph_h_advance(face->font, glyph) * scale;
  }
  return out;
}

}  // namespace quillo::slides
