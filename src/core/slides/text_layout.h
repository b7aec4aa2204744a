// File: text_layout.h
//
// Lines of slide text laid out with real font metrics: fonts found through fontconfig (so a
// deck's "Calibri" becomes the metric-compatible face the system has, and Chinese text a CJK
// face), glyph advances from HarfBuzz, break opportunities from ICU's line breaker (between
// words, and between ideographs for CJK).
//
// A paragraph is a list of styled runs; the layout answers lines of pieces, each piece one
// run's text in one face with its x offset from the line start, in pixels. Trailing spaces of
// a wrapped line are measured but not drawn. A word wider than the line is broken between
// characters. Thread-safe: faces are shared by every layout in the process.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillo::slides {

struct FontFace;

struct FontMetrics {
  double ascent = 0.8;   // per em, above the baseline
  double descent = 0.2;  // per em, below the baseline (positive)
  double lineGap = 0.0;  // per em
};

// What a run asks for: its typefaces by name (latin and East-Asian), as the deck gives them
// after theme fonts are resolved; empty names mean "the system's default".
struct RunFont {
  std::string latin;
  std::string eastAsian;
  bool bold = false;
  bool italic = false;
};

struct StyledRun {
  std::string text;  // UTF-8; '\n' is a forced break
  RunFont font;
  double sizePx = 24;
  double spacingPx = 0;        // added after every character
  std::size_t styleIndex = 0;  // the caller's index of the run's other properties
};

struct LinePiece {
  std::string text;
  double x = 0;  // from the line's start
  double width = 0;
  std::string family;   // the face's family as the system names it
  std::size_t run = 0;  // index into the paragraph's runs
  double sizePx = 0;
};

struct LaidOutLine {
  std::vector<LinePiece> pieces;
  double width = 0;   // without trailing spaces
  double ascent = 0;  // pixels, the tallest piece's
  double descent = 0;
  double maxSizePx = 0;
};

// Lays out one paragraph: the first line gets `firstWidth` pixels, the others `otherWidth`;
// `wrap` false keeps every line (between forced breaks) whole. An empty paragraph answers one
// empty line whose metrics come from `emptyFont` at `emptySizePx`.
std::vector<LaidOutLine> layoutParagraph(const std::vector<StyledRun>& runs, double firstWidth,
                                         double otherWidth, bool wrap, const RunFont& emptyFont,
                                         double emptySizePx);

// The width in pixels of `text` in one font (bullets, numbering).
double measureText(const std::string& text, const RunFont& font, double sizePx);

// SVG path data of `text` drawn in `font` at `sizePx` with its baseline origin at (x, y):
// glyph outlines, for marks that are not part of the slide's text (bullets, numbering).
std::string textOutlinePath(const std::string& text, const RunFont& font, double sizePx, double x,
                            double y);

// The metrics of the face a run of latin text in `font` would use.
FontMetrics fontMetrics(const RunFont& font);

// True for ideographs, kana, hangul and CJK punctuation: characters set in the East-Asian face.
bool isEastAsian(char32_t c);

}  // namespace quillo::slides
