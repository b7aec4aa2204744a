/*
 * Tests the pixel commands through the command harness. It covers bitmap comparison with and
 * without the inline difference, the share text and render scale, and table-driven refusals
 * checked by exact message. It also compares two held PNG versions whose difference picture is
 * served to the calling window. The last two tests check how served pictures live: one more
 * picture than kServedImagesPerWindow pushes out the oldest, a version's own file stays until the
 * version is released, and closing the window drops the rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/intake/image_decode.h"
#include "core/intake/image_encode.h"
#include "core/util/base64.h"
#include "dispatch/commands.h"
#include "dispatch/served_images.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

struct PixelCommands : ::testing::Test, CommandHarness {};

// Builds a bitmap argument in the shape readBitmap expects, with the pixels base64-encoded under
// $bytes.
Json bitmap(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& rgba) {
  return {{"width", w}, {"height", h}, {"data", {{"$bytes", base64Encode(rgba)}}}};
}

TEST_F(PixelCommands, ComparesBitmapsAndAnswersTheDifferencePicture) {
  // 2 × 1 opaque red against 1 × 2 opaque red: one shared pixel, one on each side alone.
  const std::vector<std::uint8_t> red2{255, 0, 0, 255, 255, 0, 0, 255};
  // The canvas is 2 × 2: pixel (0,0) is in both, (1,0) only in the left, (0,1) only in the right,
  // and (1,1) in neither and counts as unchanged, so 2 of 4 changed, 50%.
  const Json args = {{"left", bitmap(2, 1, red2)}, {"right", bitmap(1, 2, red2)}, {"diff", true}};
  const Reply reply = call("compare_pixels", args);
  ASSERT_TRUE(reply.ok()) << reply.error();
  const Json out = json(reply);
  EXPECT_EQ(out["width"], 2);
  EXPECT_EQ(out["height"], 2);
  EXPECT_EQ(out["changedPixels"], 2);
  EXPECT_EQ(out["diffPercent"], 50.0);
  // The inline difference is 2 × 2 × 4 = 16 bytes, compared byte for byte below.
  const auto diff = base64Decode(out["diff"]["$bytes"].get<std::string>());
  ASSERT_TRUE(diff);
  EXPECT_EQ(*diff, (std::vector<std::uint8_t>{255, 0, 0, 71, 55, 107, 240, 225,  //
                                              55, 107, 240, 225, 0, 0, 0, 0}));
  Json noDiff = args;
  noDiff.erase("diff");
  // Dropping diff removes the field from the answer altogether.
  EXPECT_FALSE(json(call("compare_pixels", noDiff)).contains("diff"));

  // The compare answer is fed back as stats as it stands; its extra fields do not stop the read.
  EXPECT_EQ(json(call("format_pixel_share", {{"stats", out}})), "50%");
  // Fixed expectations for a 2126 × 1000 page; the scale itself comes from renderScale.
  const Json scale = json(call("render_scale", {{"width", 2126}, {"height", 1000}}));
  EXPECT_EQ(scale["width"], 3001);
  EXPECT_EQ(scale["height"], 1412);
}

TEST_F(PixelCommands, RefusesMalformedInputWithItsReason) {
  // Four bytes are one RGBA pixel: enough for a 1 × 1 bitmap, too few for 2 × 1.
  const std::vector<std::uint8_t> four{1, 2, 3, 4};
  const struct {
    const char* why;
    const char* command;
    Json args;
    const char* error;
  } cases[] = {
      {"data shorter than the size",
       "compare_pixels",
       {{"left", bitmap(2, 1, four)}, {"right", bitmap(1, 1, four)}},
       "invalid args `left` for command `compare_pixels`: left.data: holds 4 bytes, expected "
       "width × height × 4 = 8"},
      {"data not bytes",
       "compare_pixels",
       {{"left", bitmap(1, 1, four)}, {"right", {{"width", 1}, {"height", 1}, {"data", "AQID"}}}},
       "invalid args `right` for command `compare_pixels`: right.data: invalid type: string "
       "\"AQID\", expected binary data"},
      {"no height",
       "compare_pixels",
       {{"left", bitmap(1, 1, four)}, {"right", {{"width", 1}, {"data", {{"$bytes", ""}}}}}},
       "invalid args `right` for command `compare_pixels`: right: missing field `height`"},
      {"negative width",
       "compare_pixels",
       {{"left", {{"width", -1}, {"height", 1}, {"data", {{"$bytes", ""}}}}},
        {"right", bitmap(1, 1, four)}},
       "invalid args `left` for command `compare_pixels`: left.width: invalid type: integer `-1`, "
       "expected u64"},
      {"fractional height",
       "compare_pixels",
       {{"left", bitmap(1, 1, four)}, {"right", {{"width", 1}, {"height", 1.5}, {"data", four}}}},
       "invalid args `right` for command `compare_pixels`: right.height: invalid type: floating "
       "point `1.5`, expected u64"},
      {"a side past 32 bits",
       "compare_pixels",
       {{"left", {{"width", 4294967296}, {"height", 0}, {"data", {{"$bytes", ""}}}}},
        {"right", bitmap(1, 1, four)}},
       "invalid args `left` for command `compare_pixels`: left.width: invalid value: integer "
       "`4294967296`, expected a side of at most 4294967295 pixels"},
      {"a picture beyond the pixel bound",
       "compare_pixels",
       {{"left", {{"width", 100000}, {"height", 100000}, {"data", {{"$bytes", ""}}}}},
        {"right", bitmap(1, 1, four)}},
       "invalid args `left` for command `compare_pixels`: left: the bitmap has more than "
       "100000000 pixels"},
      {"share without a percentage",
       "format_pixel_share",
       {{"stats", {{"changedPixels", 3}}}},
       "invalid args `stats` for command `format_pixel_share`: stats: missing field "
       "`diffPercent`"},
      {"a fractional pixel count",
       "format_pixel_share",
       {{"stats", {{"changedPixels", 2.5}, {"diffPercent", 1}}}},
       "invalid args `stats` for command `format_pixel_share`: stats.changedPixels: invalid type: "
       "floating point `2.5`, expected u64"},
      {"a negative share",
       "format_pixel_share",
       {{"stats", {{"changedPixels", 0}, {"diffPercent", -0.5}}}},
       "invalid args `stats` for command `format_pixel_share`: stats.diffPercent: invalid value: "
       "floating point `-0.5`, expected a number of at least 0"},
      {"zero-wide page",
       "render_scale",
       {{"width", 0}, {"height", 10}},
       "invalid args `width` for command `render_scale`: expected a positive size"},
      {"a released version",
       "compare_image_versions",
       {{"left", "ver-gone"}, {"right", "ver-gone"}},
       "这个版本的内容已释放，请重新导入"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Reply reply = call(c.command, c.args);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.error);
  }
}

TEST_F(PixelCommands, HeldPicturesAreComparedAndTheDifferenceServedToTheirWindow) {
  // Two 2 × 2 PNGs that differ in one pixel, read as versions of the window "compare-3". The
  // record carries the path of the file as read, not its bytes.
  std::vector<std::string> versionPaths;
  // Encodes a 2 × 2 RGBA buffer to PNG and reads it as a version of window compare-3. It checks
  // that the record points at a served file holding exactly the encoded bytes rather than
  // embedding them.
  auto readPng = [&](std::vector<std::uint8_t> rgba) {
    auto png = intake::encodePng(2, 2, rgba);
    EXPECT_TRUE(png.ok());
    Json args = {{"name", "p.png"}, {"bytes", {{"$bytes", base64Encode(*png)}}}};
    args[kCallerWindowKey] = "compare-3";
    const Reply reply = call("read_version_bytes", args);
    EXPECT_TRUE(reply.ok()) << reply.error();
    const Json record = json(reply);
    EXPECT_FALSE(record.contains("dataUrl"));
    // value() with "" keeps the test going when imageUrl is missing; the served-image check below
    // then fails.
    versionPaths.push_back(record.value("imageUrl", ""));
    const auto file = servedImage(versionPaths.back());
    EXPECT_TRUE(file && file->contentType == "image/png" && *file->bytes == *png);
    return record["id"].get<std::string>();
  };
  // Sixteen bytes of 255 are four opaque white pixels; clearing byte 0 changes only the first
  // pixel, so 1 of 4 differs, 25%.
  std::vector<std::uint8_t> white(16, 255);
  const std::string left = readPng(white);
  white[0] = 0;
  const std::string right = readPng(white);

  Json args = {{"left", left}, {"right", right}, {"diff", true}};
  args[kCallerWindowKey] = "compare-3";
  const Reply reply = call("compare_image_versions", args);
  ASSERT_TRUE(reply.ok()) << reply.error();
  const Json out = json(reply);
  EXPECT_EQ(out["changedPixels"], 1);
  EXPECT_EQ(out["diffPercent"], 25.0);
  EXPECT_EQ(out["share"], "25%");
  const std::string path = out["diffImage"].get<std::string>();
  // rfind at position 0 tests that the path starts with the served-image route prefix.
  ASSERT_EQ(path.rfind(kImageRoutePrefix, 0), 0u);

  const auto served = servedImage(path);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->contentType, "image/png");
  // The served PNG is decoded and its pixels compared byte for byte.
  const auto picture = intake::decodeImage(*served->bytes, "image/png");
  ASSERT_TRUE(picture.ok());
  EXPECT_EQ(picture->rgba, (std::vector<std::uint8_t>{55, 107, 240, 225, 255, 255, 255, 71,  //
                                                      255, 255, 255, 71, 255, 255, 255, 71}));

  args.erase("diff");
  // Without diff the comparison still answers, but diffImage is null.
  EXPECT_TRUE(json(call("compare_image_versions", args))["diffImage"].is_null());

  // The versions' files stay while the versions are held, however many difference pictures
  // the window made since.
  for (std::size_t i = 0; i <= kServedImagesPerWindow; ++i)
    serveImage({1}, "image/png", "compare-3");
  // One more picture than kServedImagesPerWindow pushes the difference picture out, while the
  // version files, tied to their versions, survive.
  EXPECT_FALSE(servedImage(path));
  EXPECT_TRUE(servedImage(versionPaths[0]));
  // Releasing the left version removes its file; the right version's file stays.
  EXPECT_TRUE(call("release_versions", {{"ids", {left}}}).ok());
  EXPECT_FALSE(servedImage(versionPaths[0])) << "a released version's file goes with it";
  EXPECT_TRUE(servedImage(versionPaths[1]));

  // releaseWindowDocuments drops the window's remaining pictures, the right version's file
  // included.
  releaseWindowDocuments("compare-3");
  EXPECT_FALSE(servedImage(versionPaths[1])) << "closing the window drops its pictures";
}

// Serves one more picture than a window keeps: the first is pushed out, the last stays.
TEST(ServedImages, AWindowKeepsOnlyItsLatestPictures) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i <= kServedImagesPerWindow; ++i)
    paths.push_back(serveImage({static_cast<std::uint8_t>(i)}, "image/png", "compare-9"));
  EXPECT_FALSE(servedImage(paths.front()));
  EXPECT_TRUE(servedImage(paths.back()));
  // Each serve gets its own path.
  EXPECT_NE(paths[1], paths[2]);
  // Lookup is by exact id; a path with a parent-directory segment is not resolved.
  EXPECT_FALSE(servedImage("/image/../" + paths[1])) << "only exact ids";
  releaseWindowImages("compare-9");
  EXPECT_FALSE(servedImage(paths.back()));
}

}  // namespace
}  // namespace quillo::dispatch
