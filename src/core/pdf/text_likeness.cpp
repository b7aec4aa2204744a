#include "core/pdf/text_likeness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quillo::pdf {
namespace {

// Each bound below was chosen on scans, screenshots and photographs pasted into documents:
constexpr int kMinWidth = 5, kMinHeight = 3;  // smaller is a dot or a rule, not a glyph
constexpr int kMinContrast = 20;              // grey spread of a flat fill
constexpr int kColourfulSpread = 40;          // channel spread that makes a pixel colourful
constexpr double kMaxColourful = 0.18;        // photographs have more colourful pixels
constexpr double kIsolatedMeanGrey = 210;     // a glyph alone on paper is mostly paper
constexpr double kIsolatedMaxAspect = 1.6;    // and about as wide as tall
constexpr double kFrameEdgeShare = 0.2;       // frame lines sit in the outer fifth
constexpr double kFrameInkShare = 0.7;        // and are inked along most of their length
constexpr double kTextMaxFill = 0.75;         // text leaves paper between strokes
constexpr double kGlyphMaxAspect = 1.35;
constexpr double kGlyphMaxFill = 0.88;

int grey(const std::uint8_t* p) {
  return static_cast<int>(std::lround((3.0 * p[0] + 6.0 * p[1] + p[2]) / 10.0));
}

// The innermost frame line among the first (or last) columns or rows: the index, or −1.
int innermostFrameLine(const std::vector<int>& ink, int extent, bool fromStart) {
  const int n = static_cast<int>(ink.size());
  const int edge = static_cast<int>(std::ceil(kFrameEdgeShare * n));
  int found = -1;
  for (int k = 0; k < std::min(edge, n); ++k) {
    const int i = fromStart ? k : n - 1 - k;
    if (ink[static_cast<std::size_t>(i)] > kFrameInkShare * extent) found = i;
  }
  return found;
}

}  // namespace

std::optional<TextLikeness> looksLikeText(const Bitmap& bitmap, bool inlineWithText) {
  const int w = bitmap.width, h = bitmap.height;
  if (w < kMinWidth || h < kMinHeight) return std::nullopt;

  std::vector<int> greys(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  int least = 255, greatest = 0, colourful = 0;
  double sum = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto* p = bitmap.at(x, y);
      const int g = grey(p);
      greys[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
            static_cast<std::size_t>(x)] = g;
      least = std::min(least, g), greatest = std::max(greatest, g);
      sum += g;
      if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > kColourfulSpread)
        ++colourful;
    }
  }
  if (greatest - least < kMinContrast) return std::nullopt;
  const double total = double(w) * h;
  const double mean = sum / total;
  const double threshold = (greatest + least) / 2.0;
  const bool light = mean >= threshold;
  if (colourful > kMaxColourful * total) return std::nullopt;
  if (!light && !(inlineWithText && w >= 3 * h)) return std::nullopt;
  const bool isolatedCandidate = light && mean > kIsolatedMeanGrey && w < kIsolatedMaxAspect * h;

  // Ink: dark on light; on a dark background light pixels, inside the run of each row that
  // is left after skipping light pixels at its ends.
  std::vector<std::uint8_t> ink(greys.size(), 0);
  for (int y = 0; y < h; ++y) {
    const int* row = greys.data() + static_cast<std::ptrdiff_t>(y) * w;
    auto* inkRow = ink.data() + static_cast<std::ptrdiff_t>(y) * w;
    if (light) {
      for (int x = 0; x < w; ++x) inkRow[x] = row[x] < threshold;
      continue;
    }
    int begin = 0, end = w;
    while (begin < end && row[begin] >= threshold) ++begin;
    while (end > begin && row[end - 1] >= threshold) --end;
    for (int x = begin; x < end; ++x) inkRow[x] = row[x] >= threshold;
  }
  std::vector<int> columnInk(static_cast<std::size_t>(w), 0),
      rowInk(static_cast<std::size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
              static_cast<std::size_t>(x)]) {
        ++columnInk[static_cast<std::size_t>(x)];
        ++rowInk[static_cast<std::size_t>(y)];
      }
    }
  }

  PixelRect box{0, 0, w, h};
  const int left = innermostFrameLine(columnInk, h, true);
  const int right = innermostFrameLine(columnInk, h, false);
  const int top = innermostFrameLine(rowInk, w, true);
  const int bottom = innermostFrameLine(rowInk, w, false);
  if (left >= 0 && right >= 0 && top >= 0 && bottom >= 0 && left + 1 < right && top + 1 < bottom)
    box = {left + 1, top + 1, right, bottom};

  auto inked = [&](int x, int y) {
    return ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>(x)] != 0;
  };
  std::vector<int> bandInk(static_cast<std::size_t>(w), 0);
  int bandTop = -1;
  for (int y = box.top; y <= box.bottom; ++y) {
    bool rowHasInk = false;
    if (y < box.bottom) {
      for (int x = box.left; x < box.right && !rowHasInk; ++x) rowHasInk = inked(x, y);
    }
    if (rowHasInk) {
      if (bandTop < 0) {
        bandTop = y;
        std::fill(bandInk.begin(), bandInk.end(), 0);
      }
      for (int x = box.left; x < box.right; ++x)
        bandInk[static_cast<std::size_t>(x)] += inked(x, y);
      continue;
    }
    if (bandTop < 0) continue;
    // The band [bandTop, y) ended: walk its columns, gathering runs into groups.
    const int b = y - bandTop;
    bandTop = -1;
    int runs = 0, first = -1, last = -1;
    long inkSum = 0;
    auto judge = [&]() -> std::optional<TextLikeness> {
      if (first < 0) return std::nullopt;
      const int g = last - first + 1;
      if (b >= 3 && runs >= 2 && g >= b && inkSum < kTextMaxFill * b * g)
        return TextLikeness{box, ""};
      if ((inlineWithText || isolatedCandidate) && runs == 1 && b >= 4 &&
          g <= kGlyphMaxAspect * b && inkSum < kGlyphMaxFill * b * g)
        return TextLikeness{box, inlineWithText ? kSingleInline : kSingleIsolated};
      return std::nullopt;
    };
    for (int x = box.left; x < box.right; ++x) {
      const int count = bandInk[static_cast<std::size_t>(x)];
      if (count == 0) continue;
      if (first >= 0 && x - last - 1 > b) {
        if (auto found = judge()) return found;
        runs = 0, first = -1, inkSum = 0;
      }
      const bool leftInked = x > box.left && bandInk[static_cast<std::size_t>(x - 1)] > 0;
      if (!leftInked) ++runs;
      if (first < 0) first = x;
      last = x;
      inkSum += count;
    }
    if (auto found = judge()) return found;
  }
  return std::nullopt;
}

}  // namespace quillo::pdf
