// File: native_text.h
//
// A page's text layer as lines: the text items in content-stream order, each appended to the
// current line, a new line begun where the text moves to another baseline or jumps back. Every
// visible item becomes a piece with its box: its advance along the baseline and, across it, the
// font's ascent (at least 1 em) and descent (at most −0.25 em). For tagged PDFs the lines that
// fall inside heading and paragraph structure elements get their maps.
//
// The same pass notes whether the page draws any picture, so pages without one are never
// rasterised.
#pragma once

#include <map>
#include <vector>

#include "core/pdf/page_model.h"
#include "core/pdf/pdf_document.h"

namespace quillo::pdf {

struct NativePage {
  // Empty when no line has visible text.
  std::vector<LayoutLine> lines;
  std::map<int, int> headings;
  std::map<int, int> paragraphs;
  bool drawsImages = false;
};

// `page` is 0-based and in range. A page whose content cannot be read counts as having no
// text.
NativePage readNativeText(PdfDocument& document, int page);

// True when the text holds something besides white space.
bool hasVisibleText(std::string_view text);

}  // namespace quillo::pdf
