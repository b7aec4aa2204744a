#include "core/intake/image_decode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/intake/corpus_sweep.h"

namespace quillo::intake {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot open " << path;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

const fs::path kFixtures = fs::path(QUILLO_FIXTURE_DIR) / "intake";

const std::uint8_t* pixel(const Bitmap& b, std::uint32_t x, std::uint32_t y) {
  return &b.rgba[(std::size_t{y} * b.width + x) * 4];
}

// The file decoded, or nothing (after a failure) when it does not decode at the given size
// with one RGBA quad per pixel.
std::optional<Bitmap> decodeAtSize(const fs::path& file, const char* mime, std::uint32_t width,
                                   std::uint32_t height) {
  auto bitmap = decodeImage(readFile(file), mime);
  if (!bitmap) {
    ADD_FAILURE() << bitmap.error();
    return std::nullopt;
  }
  EXPECT_EQ(bitmap->width, width);
  EXPECT_EQ(bitmap->height, height);
  if (bitmap->rgba.size() != std::size_t{width} * height * 4) {
    ADD_FAILURE() << "pixel data of " << bitmap->rgba.size() << " bytes";
    return std::nullopt;
  }
  return std::move(*bitmap);
}

// An opaque pixel within `tolerance` of the colour on each channel.
::testing::AssertionResult near(const Bitmap& b, std::uint32_t x, std::uint32_t y,
                                std::array<int, 3> colour, int tolerance) {
  const auto* p = pixel(b, x, y);
  for (int i = 0; i < 3; ++i) {
    if (std::abs(p[i] - colour[i]) > tolerance || p[3] != 255) {
      return ::testing::AssertionFailure()
             << "pixel " << x << "," << y << " is " << int{p[0]} << "," << int{p[1]} << ","
             << int{p[2]} << "," << int{p[3]};
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ImageDecode, DecodesEachFormatAtItsSizeAndColours) {
  // photo.*: a red→blue ramp from top to bottom with a green square at 8,8–23,23;
  // animated.*: red, then green and blue frames; bilevel.png: black where x + y is even;
  // drawing.svg: a blue bar on white.
  const std::array<int, 3> red{255, 0, 0}, green{0, 192, 0}, blue{0, 0, 255};
  const std::array<int, 3> white{255, 255, 255}, black{0, 0, 0};
  const struct {
    const char* file;
    const char* mime;
    std::uint32_t width, height;
    int tolerance;  // lossy formats drift a little
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::array<int, 3>>> pixels;
  } cases[] = {
      {"photo.png", "image/png", 48, 32, 0, {{15, 15, green}, {40, 0, red}, {40, 31, blue}}},
      {"photo.jpg", "image/jpeg", 48, 32, 24, {{15, 15, green}, {40, 0, red}, {40, 31, blue}}},
      {"photo.gif", "image/gif", 48, 32, 24, {{15, 15, green}, {40, 0, red}, {40, 31, blue}}},
      {"photo.webp", "image/webp", 48, 32, 24, {{15, 15, green}, {40, 0, red}, {40, 31, blue}}},
      {"animated.gif", "image/gif", 24, 16, 0, {{0, 0, red}, {23, 15, red}}},
      {"animated.webp", "image/webp", 24, 16, 8, {{0, 0, red}, {23, 15, red}}},
      // Every bit its own pixel.
      {"bilevel.png",
       "image/png",
       20,
       12,
       0,
       {{0, 0, black}, {1, 0, white}, {0, 1, white}, {18, 11, white}, {19, 11, black}}},
      {"drawing.svg", "image/svg+xml", 60, 20, 0, {{1, 1, white}, {30, 10, blue}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto bitmap = decodeAtSize(kFixtures / c.file, c.mime, c.width, c.height);
    if (!bitmap) continue;
    for (const auto& [x, y, colour] : c.pixels)
      EXPECT_TRUE(near(*bitmap, x, y, colour, c.tolerance));
  }
}

TEST(ImageDecode, CmykJpegComesOutInRealColours) {
  // Adobe CMYK stores inverted samples: left half C0 M100 Y100 K0, right half K90. A decode
  // that missed the inversion would show a light negative.
  auto bitmap = decodeImage(readFile(kFixtures / "cmyk.jpg"), "image/jpeg");
  ASSERT_TRUE(bitmap.ok()) << bitmap.error();
  ASSERT_EQ(bitmap->width, 16u);
  EXPECT_TRUE(near(*bitmap, 3, 3, {255, 0, 0}, 12));
  EXPECT_TRUE(near(*bitmap, 12, 4, {25, 25, 25}, 12));
}

TEST(ImageDecode, AppliesExifOrientationAndGifInterlace) {
  auto oriented = decodeImage(readFile(kFixtures / "oriented.jpg"), "image/jpeg");
  ASSERT_TRUE(oriented.ok()) << oriented.error();
  ASSERT_EQ(oriented->width, 4u);
  ASSERT_EQ(oriented->height, 8u);
  EXPECT_GT(pixel(*oriented, 1, 1)[0], 200);  // red on top
  EXPECT_LT(pixel(*oriented, 1, 1)[2], 60);
  EXPECT_GT(pixel(*oriented, 1, 6)[2], 200);  // blue below
  EXPECT_LT(pixel(*oriented, 1, 6)[0], 60);

  auto ramp = decodeImage(readFile(kFixtures / "interlaced.gif"), "image/gif");
  ASSERT_TRUE(ramp.ok()) << ramp.error();
  ASSERT_EQ(ramp->height, 16u);
  for (std::uint32_t y = 1; y < 15; ++y) {
    SCOPED_TRACE(y);
    EXPECT_LT(pixel(*ramp, 0, y - 1)[0], pixel(*ramp, 0, y)[0]);  // rows in picture order
    EXPECT_EQ(pixel(*ramp, 0, y)[3], 255);
  }
  EXPECT_EQ(pixel(*ramp, 0, 15)[3], 0);  // the transparent colour
}

// A PNG signature and IHDR chunk declaring the given size, with a correct CRC.
std::vector<std::uint8_t> pngHeader(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> chunk = {'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {width, height}) {
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<std::uint8_t>(v >> s));
  }
  chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : chunk) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  out.insert(out.end(), chunk.begin(), chunk.end());
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(crc >> s));
  return out;
}

TEST(ImageDecode, RefusesDamagedOversizedAndUnknownPictures) {
  auto png = readFile(kFixtures / "photo.png");
  png.resize(png.size() / 2);
  auto jpeg = readFile(kFixtures / "photo.jpg");
  jpeg.resize(200);
  const struct {
    const char* reason;
    std::vector<std::uint8_t> bytes;
    const char* mime;
  } cases[] = {
      {"empty", {}, "image/png"},
      {"truncated png", png, "image/png"},
      {"jpeg cut inside its headers", jpeg, "image/jpeg"},
      {"png header claiming 10 gigapixels", pngHeader(100000, 100000), "image/png"},
      {"gif screen of 65535 × 65535",
       bytesOf(std::string("GIF89a\xFF\xFF\xFF\xFF\x00\x00\x00", 13)), "image/gif"},
      {"not svg", bytesOf("<html>no</html>"), "image/svg+xml"},
      {"svg with no content at all", bytesOf(""), "image/svg+xml"},
      {"bmp is not read", bytesOf("BM\x3e\0\0\0"), "image/bmp"},
      {"text named as png", bytesOf("hello"), "image/png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_FALSE(decodeImage(c.bytes, c.mime).ok());
  }
}

TEST(ImageDecode, HugeSvgIsRenderedWithinThePixelLimit) {
  const auto svg = bytesOf(
      "<svg xmlns='http://www.w3.org/2000/svg' width='200000' height='100000'>"
      "<rect width='100%' height='100%' fill='#00ff00'/></svg>");
  auto bitmap = decodeImage(svg, "image/svg+xml");
  ASSERT_TRUE(bitmap.ok()) << bitmap.error();
  EXPECT_LE(std::uint64_t{bitmap->width} * bitmap->height, kMaxSvgPixels);
  EXPECT_GT(bitmap->width, 1000u);
  EXPECT_NEAR(static_cast<double>(bitmap->width) / bitmap->height, 2.0, 0.01);
  EXPECT_EQ(pixel(*bitmap, 5, 5)[1], 255);
}

TEST(ImageDecode, DataUrlCarriesTheGivenType) {
  EXPECT_EQ(imageDataUrl(bytesOf("abc"), "image/svg+xml"), "data:image/svg+xml;base64,YWJj");
  EXPECT_EQ(imageDataUrl({}, "image/png"), "data:image/png;base64,");
}

// The pictures of the corpus: one photo in four formats, animations, Adobe CMYK, 1-bit, SVG.
TEST_F(CorpusSweep, PicturesDecode) {
  const fs::path images = corpus_ / "img";
  const struct {
    const char* file;
    const char* mime;
    std::uint32_t width, height;
  } cases[] = {
      {"hopper.png", "image/png", 128, 128},
      {"hopper.jpg", "image/jpeg", 128, 128},
      {"hopper.gif", "image/gif", 128, 128},
      {"hopper.webp", "image/webp", 128, 128},
      {"iss634.gif", "image/gif", 245, 245},
      {"iss634.webp", "image/webp", 245, 245},
      {"pil_sample_cmyk.jpg", "image/jpeg", 100, 100},
      {"phototest-rotated-L.png", "image/png", 480, 640},
      {"firefox_logo.svg", "image/svg+xml", 242, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto bitmap = decodeAtSize(images / c.file, c.mime, c.width, c.height);
    if (!bitmap) continue;
    // A decoded photo is not one flat colour (a decoder that only read the header would be).
    bool varied = false;
    for (std::size_t i = 4; i < bitmap->rgba.size() && !varied; i += 4) {
      varied = std::memcmp(&bitmap->rgba[i], &bitmap->rgba[0], 4) != 0;
    }
    EXPECT_TRUE(varied);
  }
  // The CMYK sample is a dark picture: converted to sRGB by another decoder its mean level is
  // 0.056 of full scale.
  auto cmyk = decodeImage(readFile(images / "pil_sample_cmyk.jpg"), "image/jpeg");
  ASSERT_TRUE(cmyk.ok());
  long sum = 0;
  for (std::size_t i = 0; i < cmyk->rgba.size(); i += 4)
    sum += cmyk->rgba[i] + cmyk->rgba[i + 1] + cmyk->rgba[i + 2];
  EXPECT_NEAR(sum / static_cast<long>(cmyk->rgba.size() / 4 * 3), 0.056 * 255, 6);
}

}  // namespace
}  // namespace quillo::intake
