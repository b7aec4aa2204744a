// File: recognize_page.h
//
// Recognising one page by its plan (or whole): the planned region drawn at 300 dpi (at most
// 4000 pixels along the longer side and 8 million pixels), pictures that hold no text left
// out, other areas and the native lines blanked, then read by the engine — areas holding one
// glyph in single-character mode. Recognised lines are cleaned (trimmed, no spaces between two
// Han characters), single glyphs kept only when sure, and merged with the native lines by
// position. Never fails: a failed recognition gives `ocr` "failed" and the native lines.
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "core/pdf/ocr_engine.h"
#include "core/pdf/page_model.h"
#include "core/pdf/recognition_plan.h"

namespace quillo::pdf {

// `plan` is a region plan, or null for the whole page. `headings` and `paragraphs` are the
// native lines' maps (by their index among the page's lines); they follow each native line to
// its place among the merged lines.
ReadPage recognizePage(PdfDocument& document, int page, const RecognitionPlan* plan,
                       const std::map<int, int>& headings, const std::map<int, int>& paragraphs,
                       OcrHandle& ocr, const std::string& progressText,
                       const std::atomic<bool>* cancelled);

// Trimmed, with spaces and tabs between two Han characters removed.
std::string cleanRecognizedText(std::string_view text);

}  // namespace quillo::pdf
