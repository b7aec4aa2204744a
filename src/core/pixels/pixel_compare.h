// File: pixel_compare.h
//
// Pictures compared position by position. Both bitmaps sit at the top-left corner of a canvas
// as wide as the wider and as tall as the taller of the two; a position outside a bitmap reads
// as transparent black (0, 0, 0, 0). A position is changed when the absolute differences of
// its four channels add up to more than `kUnchangedChannelSum`.
//
// The difference picture (optional, canvas-sized RGBA) shows changed positions in a
// translucent blue and every other position as a faded copy of the right picture: its colour,
// its alpha × 0.28 (transparent where the right picture does not reach).
//
// One pass over the canvas, no allocation: the caller owns the difference buffer. Bitmaps are
// plain views; their sizes are checked where they come in (the commands), not here.
#pragma once

#include <cstdint>
#include <string>

namespace quillo::pixels {

// A channel sum of 24 (e.g. 6 on each channel) is the largest difference still taken as equal:
// it absorbs re-encoding noise of lossy formats while a visible edit moves far more.
inline constexpr int kUnchangedChannelSum = 24;

// RGBA of a changed position in the difference picture.
inline constexpr std::uint8_t kChangedColour[4] = {55, 107, 240, 225};

// Straight (not premultiplied) 8-bit RGBA, rows top to bottom, width × height × 4 bytes.
struct BitmapView {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::uint8_t* rgba = nullptr;
};

struct VisualStats {
  std::uint32_t width = 0;   // canvas: the larger width
  std::uint32_t height = 0;  // canvas: the larger height
  std::uint64_t changedPixels = 0;
  // 100 × changed / (width × height) rounded half up to two decimals, kept as hundredths so
  // the rounding is exact; 0 for an empty canvas.
  std::uint64_t diffHundredths = 0;
  double diffPercent() const { return static_cast<double>(diffHundredths) / 100.0; }
};

// The canvas size of two bitmaps.
inline std::uint64_t canvasBytes(const BitmapView& left, const BitmapView& right) {
  const std::uint64_t w = left.width > right.width ? left.width : right.width;
  const std::uint64_t h = left.height > right.height ? left.height : right.height;
  return w * h * 4;
}

// `diff`, when given, must hold `canvasBytes(left, right)` bytes; it is written completely.
VisualStats comparePixels(const BitmapView& left, const BitmapView& right,
                          std::uint8_t* diff = nullptr);

// Hundredths of a percent, 100 × changed / total rounded half up (exact integer arithmetic).
std::uint64_t percentHundredths(std::uint64_t changed, std::uint64_t total);

// The share as shown: "<0.01%" when something changed but the share rounds to 0, otherwise
// the percentage in its shortest decimal form ("12.5%", "3%", "0%").
std::string formatPixelShare(std::uint64_t changedPixels, double diffPercent);

// The scale a page of w × h points is drawn at to compare it, and the canvas that gives:
// at most 1.5, and about 3000 pixels on the longer side. Computed literally in double
// arithmetic: ceil(w × scale) may land one above 3000 (2126 points wide → 3001 px), which is
// kept so the same page always gives the same bitmap.
struct RenderScale {
  double scale = 0;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};
RenderScale renderScale(double width, double height);

}  // namespace quillo::pixels
