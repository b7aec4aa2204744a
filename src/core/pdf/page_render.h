// File: page_render.h
//
// Drawing a page (or a part of it) into an RGB bitmap with poppler's Splash renderer,
// annotations left out, and noting the page area each picture-drawing operation covered.
// Operations are numbered in drawing order, which is the same on every drawing of a page, so a
// later drawing can leave chosen ones out.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "core/pdf/page_model.h"
#include "core/pdf/pdf_document.h"
#include "core/util/result.h"

namespace quillo::pdf {

// Packed RGB, 3 bytes per pixel, rows top to bottom.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  const std::uint8_t* at(int x, int y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) *
                            3;
  }
  // A pixel is white when each channel is at least 245 (paper, not ink).
  bool white(int x, int y) const {
    const auto* p = at(x, y);
    return p[0] >= 245 && p[1] >= 245 && p[2] >= 245;
  }
  // Paints the pixels of [x0, x1) × [y0, y1) white (clipped to the bitmap).
  void whiten(int x0, int y0, int x1, int y1);
  // A copy of [x0, x1) × [y0, y1) (clipped to the bitmap).
  Bitmap crop(int x0, int y0, int x1, int y1) const;
};

// A rectangle in whole pixels, [left, right) × [top, bottom).
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// A box in page fractions to pixels at a bitmap of `width` × `height` for the whole page:
// left and top rounded down, right and bottom up.
PixelRect outwardPixels(const Box& box, double width, double height);

struct RenderRequest {
  double scale = 1;                // pixels per point
  std::optional<PixelRect> slice;  // the part of the page to draw, in pixels at `scale`
  bool skipAllImages = false;
  std::set<int> skipImages;  // picture operations (by number) to leave out
  const std::atomic<bool>* cancelled = nullptr;
};

struct RenderedPage {
  Bitmap bitmap;
  // Per picture operation in drawing order: the page area it covered (page fractions, grown
  // outward to 1/256 of the page, clipped to the page and the clip in force); absent when it
  // covered nothing.
  std::vector<std::optional<Box>> images;
};

// The page drawn `requestedWidth` pixels wide for showing (display scale, at most 3000 pixels
// either side). Fails when the page cannot be drawn.
Result<Bitmap> renderForDisplay(PdfDocument& document, int page, double requestedWidth);

// The bitmap as 8-bit RGBA (opaque), the form the PNG writer takes.
std::vector<std::uint8_t> rgbaOf(const Bitmap& bitmap);

// Fails only when the bitmap cannot be made (absurd size) or the drawing was cancelled.
Result<RenderedPage> renderPage(PdfDocument& document, int page, const RenderRequest& request);

}  // namespace quillo::pdf
