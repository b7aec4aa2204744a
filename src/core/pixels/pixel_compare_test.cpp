#include "core/pixels/pixel_compare.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace quillo::pixels {
namespace {

struct Picture {
  std::uint32_t width;
  std::uint32_t height;
  std::vector<std::uint8_t> rgba;
  BitmapView view() const { return {width, height, rgba.data()}; }
  std::uint8_t* at(std::uint32_t x, std::uint32_t y) {
    return &rgba[(std::size_t{y} * width + x) * 4];
  }
};

Picture filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> c) {
  Picture p{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  for (std::size_t i = 0; i < p.rgba.size(); i += 4) std::copy(c.begin(), c.end(), &p.rgba[i]);
  return p;
}

std::vector<std::uint8_t> drawDiff(const Picture& l, const Picture& r, VisualStats* stats) {
  std::vector<std::uint8_t> diff(canvasBytes(l.view(), r.view()), 0xEE);
  *stats = comparePixels(l.view(), r.view(), diff.data());
  return diff;
}

TEST(ComparePixels, RuleCases) {
  struct Case {
    const char* why;
    Picture left;
    Picture right;
    std::uint64_t changed;
    double percent;
    const char* share;
  };
  auto grey = filled(8, 8, {100, 100, 100, 255});
  auto sum24 = grey;
  std::fill_n(sum24.at(3, 3), 3, std::uint8_t{106});
  sum24.at(3, 3)[3] = 249;  // 6 + 6 + 6 + 6
  auto sum25 = sum24;
  sum25.at(3, 3)[0] = 107;  // 7 + 6 + 6 + 6
  auto base = filled(100, 100, {10, 20, 30, 255});
  auto taller = filled(100, 120, {255, 255, 255, 255});
  std::copy(base.rgba.begin(), base.rgba.end(), taller.rgba.begin());
  auto big = filled(2000, 2000, {0, 0, 0, 255});
  auto bigOne = big;
  bigOne.at(1999, 1999)[0] = 200;
  std::vector<Case> cases;
  cases.push_back({"identical pictures", grey, grey, 0, 0, "0%"});
  cases.push_back({"channel sum 24 is unchanged", grey, sum24, 0, 0, "0%"});
  cases.push_back({"channel sum 25 is changed", grey, sum25, 1, 1.56, "1.56%"});
  cases.push_back({"white rows against transparent black", base, taller, 2000, 16.67, "16.67%"});
  cases.push_back({"one pixel in 2000 × 2000", big, bigOne, 1, 0, "<0.01%"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto stats = comparePixels(c.left.view(), c.right.view());
    EXPECT_EQ(stats.changedPixels, c.changed);
    EXPECT_EQ(stats.diffPercent(), c.percent);
    EXPECT_EQ(formatPixelShare(stats.changedPixels, stats.diffPercent()), c.share);
    // Drawing the difference picture counts the same.
    VisualStats drawn;
    drawDiff(c.left, c.right, &drawn);
    EXPECT_EQ(drawn.changedPixels, c.changed);
  }
  // The canvas is the larger width and the larger height, also when neither picture has both.
  const auto wide = filled(30, 5, {0, 0, 0, 0});
  const auto tall = filled(4, 40, {0, 0, 0, 0});
  const auto stats = comparePixels(wide.view(), tall.view());
  EXPECT_EQ(stats.width, 30u);
  EXPECT_EQ(stats.height, 40u);
}

TEST(ComparePixels, DifferencePictureColours) {
  // Left 3 × 2, right 2 × 3: a shared square, a column only the left reaches, a row only the
  // right reaches, and a corner neither does.
  auto left = filled(3, 2, {200, 10, 10, 255});
  auto right = filled(2, 3, {200, 10, 10, 255});
  right.at(1, 0)[0] = 0;   // changed inside the shared square
  right.at(0, 2)[3] = 20;  // right only, faint but still a channel sum of 240: changed
  std::fill_n(right.at(1, 2), 4, std::uint8_t{5});  // right only, sum 20: unchanged
  left.at(2, 1)[3] = 0;
  left.at(2, 1)[0] = 6;  // left only, sum 6 + 10 + 10 = 26: changed
  VisualStats stats;
  const auto diff = drawDiff(left, right, &stats);
  ASSERT_EQ(stats.width, 3u);
  ASSERT_EQ(stats.height, 3u);
  auto px = [&](int x, int y) {
    const auto* p = &diff[(std::size_t(y) * 3 + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  const std::array<int, 4> blue{55, 107, 240, 225};
  EXPECT_EQ(px(0, 0), (std::array<int, 4>{200, 10, 10, 71})) << "opaque unchanged: alpha 71";
  EXPECT_EQ(px(1, 0), blue);
  EXPECT_EQ(px(2, 0), blue) << "left only, opaque against transparent black";
  EXPECT_EQ(px(2, 1), blue);
  EXPECT_EQ(px(0, 2), blue) << "right only, channel sum 230";
  EXPECT_EQ(px(1, 2), (std::array<int, 4>{5, 5, 5, 1})) << "right only, unchanged, faded";
  EXPECT_EQ(px(2, 2), (std::array<int, 4>{0, 0, 0, 0})) << "neither picture";
  EXPECT_EQ(stats.changedPixels, 4u);
}

TEST(ComparePixels, FadedAlphaRoundsLikeTheReals) {
  auto left = filled(256, 1, {9, 9, 9, 0});
  auto right = left;
  for (int a = 0; a < 256; ++a) {
    left.at(a, 0)[3] = static_cast<std::uint8_t>(a);
    right.at(a, 0)[3] = static_cast<std::uint8_t>(a);
  }
  VisualStats stats;
  const auto diff = drawDiff(left, right, &stats);
  for (int a = 0; a < 256; ++a)
    EXPECT_EQ(diff[std::size_t(a) * 4 + 3], std::lround(a * 0.28)) << "alpha " << a;
}

// Every span of a row (shared, one side, neither) against a plain reading of the rule, on
// random pictures whose sizes cross in every way, with and without the difference picture.
TEST(ComparePixels, AgreesWithThePlainRuleOnRandomPictures) {
  std::mt19937 rng(20);
  auto random = [&](std::uint32_t w, std::uint32_t h) {
    Picture p{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    // Few distinct values, so both sides of the threshold come up often.
    for (auto& b : p.rgba) b = static_cast<std::uint8_t>(rng() % 4 * 5 + (rng() % 8 == 0) * 200);
    return p;
  };
  auto read = [](const Picture& p, std::uint32_t x, std::uint32_t y, int c) -> int {
    return x < p.width && y < p.height ? p.rgba[(std::size_t{y} * p.width + x) * 4 + c] : 0;
  };
  for (int round = 0; round < 60; ++round) {
    const auto left = random(rng() % 37, rng() % 23);
    const auto right = random(rng() % 37, rng() % 23);
    VisualStats stats;
    const auto diff = drawDiff(left, right, &stats);
    const std::uint32_t w = std::max(left.width, right.width);
    const std::uint32_t h = std::max(left.height, right.height);
    std::uint64_t changed = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d += std::abs(read(left, x, y, c) - read(right, x, y, c));
        const bool isChanged = d > 24;
        changed += isChanged;
        const std::uint8_t* got = &diff[(std::size_t{y} * w + x) * 4];
        for (int c = 0; c < 4; ++c) {
          const int want = isChanged ? kChangedColour[c]
                           : c < 3   ? read(right, x, y, c)
                                     : static_cast<int>(std::lround(read(right, x, y, 3) * 0.28));
          ASSERT_EQ(got[c], want) << "round " << round << " at " << x << "," << y << " ch " << c;
        }
      }
    }
    EXPECT_EQ(stats.changedPixels, changed);
    EXPECT_EQ(comparePixels(left.view(), right.view()).changedPixels, changed);
  }
}

TEST(PixelShare, RoundingAndText) {
  struct Case {
    std::uint64_t changed;
    std::uint64_t total;
    const char* share;
  };
  const Case cases[] = {
      {0, 100, "0%"},          {0, 0, "0%"},  // empty canvas
      {1, 20000, "0.01%"},                    // exactly 0.005 % rounds up
      {1, 20001, "<0.01%"},                   // just below
      {3333, 20000, "16.67%"},                // exactly 16.665 % rounds up
      {1, 8, "12.5%"},         {3, 100, "3%"}, {100, 100, "100%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.changed) + "/" + std::to_string(c.total));
    const double percent = static_cast<double>(percentHundredths(c.changed, c.total)) / 100;
    EXPECT_EQ(formatPixelShare(c.changed, percent), c.share);
  }
  // Shares given from outside are written in their shortest fixed form.
  EXPECT_EQ(formatPixelShare(5, 0.125), "0.125%");
  EXPECT_EQ(formatPixelShare(5, 1e-7), "<0.01%");
}

TEST(RenderScale, CapsAtOneAndAHalfAndAboutThreeThousandPixels) {
  struct Case {
    double w, h, scale;
    std::uint64_t pw, ph;
  };
  const Case cases[] = {
      {595, 842, 1.5, 893, 1263},               // A4
      {3000, 4000, 0.75, 2250, 3000},           // tall page: height rules
      {4000, 1000, 0.75, 3000, 750},            // wide page: width rules
      {2126, 1000, 3000.0 / 2126, 3001, 1412},  // rounding lands one above the cap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " × " + std::to_string(c.h));
    const auto r = renderScale(c.w, c.h);
    EXPECT_EQ(r.scale, c.scale);
    EXPECT_EQ(r.width, c.pw);
    EXPECT_EQ(r.height, c.ph);
  }
}

}  // namespace
}  // namespace quillo::pixels
