// File: recognition_plan.h
//
// Where a page needs recognition. Never on a page whose text layer is complete and that draws
// no picture; the whole page when it has no text at all and is one picture (or nothing); else
// only the pictures that look like text, with the text layer's lines blanked so that nothing is
// read twice:
//
// 1. A page without pictures: nothing with native text, the whole page without.
// 2. The page is drawn with its longer side 1100 pixels, each picture operation's area noted.
// 3. The native lines' boxes are painted white on that drawing.
// 4. Each picture's area is classified: large and clear of text → an area; large over text →
//    an area if ink is left once the text is blanked; small → an area only when its pixels look
//    like text (text_likeness.h), marked as a single glyph where it is one. A picture that gave
//    no area is left out of the drawing for recognition.
// 5. Without native text: one full-page picture and nothing left out is the whole page; when
//    no area is the whole page and the page drawn without pictures still shows ink (text drawn
//    as outlines), the whole page becomes an area too.
//
// Fails only when the page cannot be drawn; the reader then falls back (read_pages.h).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/pdf/native_text.h"
#include "core/pdf/page_model.h"
#include "core/pdf/pdf_document.h"
#include "core/util/result.h"

namespace quillo::pdf {

struct RecognitionArea {
  Box box;
  std::string single;  // "inline" or "isolated" for one glyph, else empty
};

// A native line kept for merging, with its index among the page's lines.
struct NativeLine {
  int index = 0;
  LayoutLine line;
};

struct RecognitionPlan {
  enum class Kind { None, FullPage, Regions };
  Kind kind = Kind::None;
  // Regions only:
  Box region;  // the smallest box holding every area
  std::vector<RecognitionArea> areas;
  std::set<int> ignoredImages;
  std::vector<NativeLine> native;  // lines with visible text, by top, then left
};

// The longer side of the planning drawing, in pixels.
inline constexpr double kPlanningSide = 1100;

Result<RecognitionPlan> planRecognition(PdfDocument& document, int page, const NativePage& native,
                                        const std::atomic<bool>* cancelled = nullptr);

}  // namespace quillo::pdf
