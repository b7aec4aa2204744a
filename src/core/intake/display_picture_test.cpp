#include "core/intake/display_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/intake/image_encode.h"

namespace quillo::intake {
namespace {

// A picture filled with one colour, with an optional block of another in its top-left corner.
Bitmap filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> colour) {
  Bitmap b{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  for (std::size_t i = 0; i < b.rgba.size(); i += 4)
    for (int c = 0; c < 4; ++c) b.rgba[i + c] = colour[c];
  return b;
}

const std::uint8_t* at(const Bitmap& b, std::uint32_t x, std::uint32_t y) {
  return &b.rgba[(std::size_t{y} * b.width + x) * 4];
}

// A made-up RGB display profile: a header libpng accepts (size, version, class, colour space,
// connection space, signature, D50 illuminant, no tags), then filler. Only its bytes matter
// here: the web view is what reads it.
std::vector<std::uint8_t> profileBytes(std::size_t size) {
  std::vector<std::uint8_t> profile(size);
  for (std::size_t i = 132; i < size; ++i) profile[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) profile[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
  };
  const auto put4 = [&](std::size_t at, const char* tag) { std::memcpy(&profile[at], tag, 4); };
  put32(0, static_cast<std::uint32_t>(size));
  put32(8, 0x02100000);
  put4(12, "mntr");
  put4(16, "RGB ");
  put4(20, "XYZ ");
  put4(36, "acsp");
  put32(68, 0x0000F6D6);  // D50
  put32(72, 0x00010000);
  put32(76, 0x0000D32D);
  return profile;
}

TEST(ScaleDown, AveragesTheAreaUnderEachPixel) {
  // Four columns black, white, black, white halved to two: each target pixel covers one
  // black and one white column; thirds cover fractions of columns.
  Bitmap stripes = filled(4, 2, {0, 0, 0, 255});
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 1; x < 4; x += 2)
      for (int c = 0; c < 3; ++c) stripes.rgba[(y * 4 + x) * 4 + c] = 255;
  const Bitmap halved = scaleDown(stripes, 2, 1);
  ASSERT_EQ(halved.width, 2u);
  ASSERT_EQ(halved.height, 1u);
  for (std::uint32_t x = 0; x < 2; ++x) {
    EXPECT_EQ(at(halved, x, 0)[0], 128) << x;  // 127.5 rounded
    EXPECT_EQ(at(halved, x, 0)[3], 255) << x;
  }
  // 4 → 3: the middle pixel covers the second column's last two thirds and the third's first
  // two thirds: (2/3 × 255 + 2/3 × 0) / (4/3) = 127.5.
  const Bitmap thirds = scaleDown(stripes, 3, 2);
  EXPECT_EQ(at(thirds, 0, 0)[0], 64);  // (1 × 0 + 1/3 × 255) / (4/3) = 63.75
  EXPECT_EQ(at(thirds, 1, 0)[0], 128);
  EXPECT_EQ(at(thirds, 2, 1)[0], 191);  // (1/3 × 0 + 1 × 255) / (4/3) = 191.25
}

TEST(ScaleDown, TransparentPixelsLendNoColour) {
  // Opaque red beside fully transparent black: the average is half-opaque pure red, not a
  // darkened red.
  Bitmap pair = filled(2, 1, {255, 0, 0, 255});
  for (int c = 0; c < 4; ++c) pair.rgba[4 + c] = 0;
  const Bitmap one = scaleDown(pair, 1, 1);
  EXPECT_EQ(at(one, 0, 0)[0], 255);
  EXPECT_EQ(at(one, 0, 0)[1], 0);
  EXPECT_EQ(at(one, 0, 0)[3], 128);
}

TEST(DisplayPicture, SmallPicturesAndDrawingsAreShownFromTheirFile) {
  const Bitmap small = filled(kDisplayEdge, 100, {10, 20, 30, 255});
  EXPECT_FALSE(displayPicture(small, {}, "image/png"));
  const Bitmap drawing = filled(kDisplayEdge + 1, 10, {10, 20, 30, 255});
  EXPECT_FALSE(displayPicture(drawing, {}, "image/svg+xml"));
}

TEST(DisplayPicture, BigPicturesGetASmallerCopyThatKeepsColourAndProfile) {
  struct Case {
    std::string mime;
    std::array<std::uint8_t, 4> colour;
    std::string expectedType;
  };
  const std::vector<Case> cases = {
      {"image/jpeg", {200, 120, 40, 255}, "image/jpeg"},
      {"image/png", {200, 120, 40, 255}, "image/jpeg"},
      {"image/png", {200, 120, 40, 100}, "image/png"},
      {"image/webp", {30, 160, 90, 255}, "image/jpeg"},
      {"image/gif", {30, 160, 90, 255}, "image/jpeg"},
  };
  const auto profile = profileBytes(70'000);  // over one JPEG segment's room: split in two
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mime + " → " + c.expectedType);
    const Bitmap picture = filled(3 * kDisplayEdge / 2, 600, c.colour);
    // The source file carries the profile the way its format does.
    std::vector<std::uint8_t> file;
    if (c.mime == "image/jpeg") {
      file = *encodeJpeg(16, 16, filled(16, 16, c.colour).rgba, 90, profile);
    } else if (c.mime == "image/png") {
      file = *encodePng(16, 16, filled(16, 16, c.colour).rgba, profile);
    } else if (c.mime == "image/webp") {
      file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0};
      file.resize(file.size() + 10);
      const auto size = static_cast<std::uint32_t>(profile.size());
      const std::uint8_t head[] = {'I',
                                   'C',
                                   'C',
                                   'P',
                                   static_cast<std::uint8_t>(size),
                                   static_cast<std::uint8_t>(size >> 8),
                                   static_cast<std::uint8_t>(size >> 16),
                                   static_cast<std::uint8_t>(size >> 24)};
      file.insert(file.end(), head, head + 8);
      file.insert(file.end(), profile.begin(), profile.end());
    }
    const auto shown = displayPicture(picture, file, c.mime);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->contentType, c.expectedType);
    EXPECT_EQ(shown->width, kDisplayEdge);
    EXPECT_EQ(shown->height, 400u);
    const auto decoded = decodeImage(shown->bytes, shown->contentType);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width, kDisplayEdge);
    EXPECT_EQ(decoded->height, 400u);
    for (int ch = 0; ch < 4; ++ch)
      EXPECT_LE(std::abs(at(*decoded, 1000, 200)[ch] - c.colour[ch]), 2) << "channel " << ch;
    const auto carried = colourProfile(shown->bytes, shown->contentType);
    if (c.mime == "image/gif")
      EXPECT_TRUE(carried.empty());
    else
      EXPECT_EQ(carried, profile);
  }
}

TEST(ColourProfile, DamagedOrMissingProfilesCountAsNone) {
  const auto profile = profileBytes(256);
  const auto rgba = filled(4, 4, {1, 2, 3, 255}).rgba;
  EXPECT_TRUE(colourProfile(*encodeJpeg(4, 4, rgba, 90), "image/jpeg").empty());
  EXPECT_TRUE(colourProfile(*encodePng(4, 4, rgba), "image/png").empty());
  // A JPEG segment cut short, and a PNG profile whose compressed stream is cut.
  auto jpeg = *encodeJpeg(4, 4, rgba, 90, profile);
  jpeg.resize(40);
  EXPECT_TRUE(colourProfile(jpeg, "image/jpeg").empty());
  auto png = *encodePng(4, 4, rgba, profile);
  const std::string text(png.begin(), png.end());
  const auto iccp = text.find("iCCP");
  ASSERT_NE(iccp, std::string::npos);
  png[iccp + 4 + 6] ^= 0xFF;  // inside the zlib stream after the name "icc" and its two bytes
  EXPECT_TRUE(colourProfile(png, "image/png").empty());
  EXPECT_TRUE(colourProfile({}, "image/webp").empty());
}

}  // namespace
}  // namespace quillo::intake
