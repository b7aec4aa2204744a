// Times the pixel comparison in-process on two picture files: each is decoded once (not timed),
// then comparePixels runs with the difference picture a few rounds; the best round counts.
// Also timed: the whole way the app goes for the pixel view (decode both, compare, encode the
// difference picture as PNG).
//
// Prints one line: "<best compare ms> <changed pixels> <best decode+compare+encode ms>".
// Usage: pixels_bench <left picture> <right picture> [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/files/local_files.h"
#include "core/intake/image_decode.h"
#include "core/intake/image_encode.h"
#include "core/pixels/pixel_compare.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillo;
  if (argc < 3) {
    std::fprintf(stderr, "usage: pixels_bench <left picture> <right picture> [rounds]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  std::vector<std::vector<std::uint8_t>> files;
  std::vector<intake::Bitmap> bitmaps;
  for (int side = 1; side <= 2; ++side) {
    auto bytes = files::readLocalFile(argv[side]);
    if (!bytes) {
      std::fprintf(stderr, "%s\n", bytes.error().c_str());
      return 1;
    }
    auto bitmap = intake::decodeImage(*bytes, "");
    if (!bitmap) {
      std::fprintf(stderr, "%s: %s\n", argv[side], bitmap.error().c_str());
      return 1;
    }
    files.push_back(std::move(*bytes));
    bitmaps.push_back(std::move(*bitmap));
  }
  const pixels::BitmapView left{bitmaps[0].width, bitmaps[0].height, bitmaps[0].rgba.data()};
  const pixels::BitmapView right{bitmaps[1].width, bitmaps[1].height, bitmaps[1].rgba.data()};
  std::vector<std::uint8_t> diff(pixels::canvasBytes(left, right));
  double best = 1e300;
  pixels::VisualStats stats;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    stats = pixels::comparePixels(left, right, diff.data());
    best = std::min(best, msSince(start));
  }
  double bestWhole = 1e300;
  for (int round = 0; round < std::min(rounds, 3); ++round) {
    const auto start = Clock::now();
    auto l = intake::decodeImage(files[0], "");
    auto r = intake::decodeImage(files[1], "");
    const pixels::BitmapView lv{l->width, l->height, l->rgba.data()};
    const pixels::BitmapView rv{r->width, r->height, r->rgba.data()};
    std::vector<std::uint8_t> picture(pixels::canvasBytes(lv, rv));
    const auto s = pixels::comparePixels(lv, rv, picture.data());
    auto png = intake::encodePng(s.width, s.height, picture);
    if (!png) return 1;
    bestWhole = std::min(bestWhole, msSince(start));
  }
  std::printf("%.2f %llu %.2f\n", best, static_cast<unsigned long long>(stats.changedPixels),
              bestWhole);
  return 0;
}
