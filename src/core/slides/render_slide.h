// File: render_slide.h
//
// One slide of a deck drawn as an SVG document: the background and the master's and layout's
// own shapes behind the slide's shapes, placeholders taking position, size and text styles
// from the layout and master placeholders they match, and every laid-out line of text as an
// SVG text element (never embedded HTML), so the drawing looks the same in the app, in saved
// reports and in pixel comparison. Bullets and numbers, which are not part of the slide's text,
// are drawn as glyph outlines.
//
// The document is `width` × `height` pixels (the slide size at 96 pixels to the inch) with the
// same view box. A slide whose part cannot be read fails; work on a hostile slide is bounded
// (shape, text, table and picture budgets), drawing what fits.
#pragma once

#include <cstddef>
#include <string>

#include "core/slides/presentation_model.h"
#include "core/util/result.h"

namespace quillo::slides {

struct SlideDrawing {
  std::string svg;
  double width = 0;  // pixels
  double height = 0;
};

Result<SlideDrawing> renderSlide(const PresentationModel& model, std::size_t index);

}  // namespace quillo::slides
