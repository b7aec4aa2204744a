#include "core/pixels/pixel_compare.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace quillo::pixels {

namespace {

// Pixels are read and written as one 32-bit word each: R in the low byte, A in the high one.
static_assert(std::endian::native == std::endian::little, "RGBA words assume little endian");

constexpr std::uint32_t word(const std::uint8_t (&c)[4]) {
  return std::uint32_t{c[0]} | std::uint32_t{c[1]} << 8 | std::uint32_t{c[2]} << 16 |
         std::uint32_t{c[3]} << 24;
}
constexpr std::uint32_t kChangedWord = word(kChangedColour);

[[gnu::always_inline]] inline std::uint32_t load(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
[[gnu::always_inline]] inline void store(std::uint8_t* p, std::uint32_t v) {
  std::memcpy(p, &v, 4);
}

[[gnu::always_inline]] inline std::uint32_t channel(std::uint32_t v, int i) {
  return (v >> (8 * i)) & 0xFF;
}
[[gnu::always_inline]] inline std::uint32_t absDiff(std::uint32_t a, std::uint32_t b) {
  return a > b ? a - b : b - a;
}
[[gnu::always_inline]] inline std::uint32_t channelSum(std::uint32_t v) {
  return channel(v, 0) + channel(v, 1) + channel(v, 2) + channel(v, 3);
}
// The right picture faded: its colour with alpha × 0.28 rounded. a × 28 / 100 never ends in
// exactly .5 (14a is even, 50k + 25 odd), so adding 50 before dividing rounds like the reals.
[[gnu::always_inline]] inline std::uint32_t faded(std::uint32_t right) {
  const std::uint32_t alpha = (channel(right, 3) * 28 + 50) / 100;
  return (right & 0x00FFFFFFu) | alpha << 24;
}

// The three kinds of span a canvas row is made of; the fourth (neither picture) is all
// unchanged and faded transparent black, i.e. zero bytes.
template <bool kDraw>
[[gnu::always_inline]] inline std::uint32_t spanBoth(const std::uint8_t* __restrict l,
                                                     const std::uint8_t* __restrict r,
                                                     std::uint32_t n,
                                                     std::uint8_t* __restrict out) {
  std::uint32_t changed = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t a = load(l + 4 * std::size_t{i});
    const std::uint32_t b = load(r + 4 * std::size_t{i});
    const std::uint32_t d =
        absDiff(channel(a, 0), channel(b, 0)) + absDiff(channel(a, 1), channel(b, 1)) +
        absDiff(channel(a, 2), channel(b, 2)) + absDiff(channel(a, 3), channel(b, 3));
    const bool isChanged = d > kUnchangedChannelSum;
    changed += isChanged ? 1 : 0;
    if constexpr (kDraw) store(out + 4 * std::size_t{i}, isChanged ? kChangedWord : faded(b));
  }
  return changed;
}

// Only one picture reaches here; the other reads as transparent black, so the difference is
// the channel sum. Unchanged positions show the right picture faded, or nothing where only the
// left one lies.
template <bool kDraw, bool kRight>
[[gnu::always_inline]] inline std::uint32_t spanOneSide(const std::uint8_t* __restrict p,
                                                        std::uint32_t n,
                                                        std::uint8_t* __restrict out) {
  std::uint32_t changed = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t v = load(p + 4 * std::size_t{i});
    const bool isChanged = channelSum(v) > kUnchangedChannelSum;
    changed += isChanged ? 1 : 0;
    if constexpr (kDraw)
      store(out + 4 * std::size_t{i}, isChanged ? kChangedWord : (kRight ? faded(v) : 0u));
  }
  return changed;
}

template <bool kDraw>
[[gnu::always_inline]] inline std::uint64_t compareRows(const BitmapView& left,
                                                        const BitmapView& right,
                                                        std::uint32_t width, std::uint32_t height,
                                                        std::uint8_t* diff) {
  std::uint64_t changed = 0;
  const std::size_t canvasStride = 4 * std::size_t{width};
  for (std::uint32_t y = 0; y < height; ++y) {
    const bool hasLeft = y < left.height;
    const bool hasRight = y < right.height;
    const std::uint32_t wl = hasLeft ? left.width : 0;
    const std::uint32_t wr = hasRight ? right.width : 0;
    const std::uint8_t* l = hasLeft ? left.rgba + 4 * std::size_t{left.width} * y : nullptr;
    const std::uint8_t* r = hasRight ? right.rgba + 4 * std::size_t{right.width} * y : nullptr;
    std::uint8_t* out = kDraw ? diff + canvasStride * y : nullptr;
    const std::uint32_t both = std::min(wl, wr);
    changed += spanBoth<kDraw>(l, r, both, out);
    const std::size_t at = 4 * std::size_t{both};
    if (wl > both)
      changed += spanOneSide<kDraw, false>(l + at, wl - both, kDraw ? out + at : nullptr);
    if (wr > both)
      changed += spanOneSide<kDraw, true>(r + at, wr - both, kDraw ? out + at : nullptr);
    if constexpr (kDraw) {
      const std::uint32_t reached = std::max(wl, wr);
      std::memset(out + 4 * std::size_t{reached}, 0, 4 * std::size_t{width - reached});
    }
  }
  return changed;
}

// The loops above are compiled once for the baseline and once for AVX2; the loader picks the
// one the processor runs.
[[gnu::target_clones("avx2", "default")]] std::uint64_t countChanged(const BitmapView& left,
                                                                     const BitmapView& right,
                                                                     std::uint32_t width,
                                                                     std::uint32_t height) {
  return compareRows<false>(left, right, width, height, nullptr);
}

[[gnu::target_clones("avx2", "default")]] std::uint64_t countAndDraw(const BitmapView& left,
                                                                     const BitmapView& right,
                                                                     std::uint32_t width,
                                                                     std::uint32_t height,
                                                                     std::uint8_t* diff) {
  return compareRows<true>(left, right, width, height, diff);
}

}  // namespace

std::uint64_t percentHundredths(std::uint64_t changed, std::uint64_t total) {
  if (total == 0) return 0;
  // floor(10000 × changed / total + 1/2), in integers wide enough for any canvas.
  __extension__ using Wide = unsigned __int128;
  const Wide numerator = static_cast<Wide>(changed) * 20000 + total;
  return static_cast<std::uint64_t>(numerator / (static_cast<Wide>(total) * 2));
}

VisualStats comparePixels(const BitmapView& left, const BitmapView& right, std::uint8_t* diff) {
  VisualStats stats;
  stats.width = std::max(left.width, right.width);
  stats.height = std::max(left.height, right.height);
  stats.changedPixels = diff != nullptr ? countAndDraw(left, right, stats.width, stats.height, diff)
                                        : countChanged(left, right, stats.width, stats.height);
  stats.diffHundredths = percentHundredths(
      stats.changedPixels, std::uint64_t{stats.width} * std::uint64_t{stats.height});
  return stats;
}

std::string formatPixelShare(std::uint64_t changedPixels, double diffPercent) {
  if (changedPixels > 0 && std::llround(diffPercent * 100) == 0) return "<0.01%";
  if (diffPercent == 0) return "0%";  // also -0
  // Fixed notation in the fewest digits that read back as the same number: 12.5, 3, 0.0001.
  char buffer[400];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, diffPercent, std::chars_format::fixed);
  return std::string(buffer, written.ptr) + "%";
}

RenderScale renderScale(double width, double height) {
  RenderScale out;
  out.scale = std::min({1.5, 3000 / height, 3000 / width});
  out.width = static_cast<std::uint64_t>(std::ceil(width * out.scale));
  out.height = static_cast<std::uint64_t>(std::ceil(height * out.scale));
  return out;
}

}  // namespace quillo::pixels
