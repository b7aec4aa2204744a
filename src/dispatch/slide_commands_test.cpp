/*
 * Tests the slide commands through the command harness, and the served-image registry directly. A
 * test deck is read with `read_version_bytes` so that its slides can be drawn by version id. The
 * registry test checks how drawing paths follow their bytes, and that releasing a version or a
 * window drops what was served for it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/slides/render_testing_deck.h"
#include "dispatch/commands.h"
#include "dispatch/served_images.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

// Mixes the gtest fixture with CommandHarness, which supplies `call` for running a command by name
// with JSON arguments.
struct SlideCommands : ::testing::Test, CommandHarness {};

TEST_F(SlideCommands, ARenderOfAReleasedVersionNamesIt) {
  // An id the core never held is answered the same way as a released one: `heldVersionFile` finds
  // nothing and `fileReleased` names the id.
  auto reply = call("render_slide", {{"id", "gone"}, {"index", 0}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "版本「gone」的文件已释放");
  // -1 does not fit the UInt kind, so argument checking refuses it before the handler looks up the
  // version, and the message names `index`.
  auto negative = call("render_slide", {{"id", "gone"}, {"index", -1}});
  ASSERT_FALSE(negative.ok());
  EXPECT_NE(negative.error().find("invalid args `index`"), std::string::npos);
}

TEST_F(SlideCommands, TwoSlidesAreComparedByTheCoreAndTheirDifferenceServedAsAPicture) {
  // 914400 English Metric Units make an inch in Office Open XML, so the shapes below sit one inch
  // in and are six inches wide.
  constexpr long long kInch = 914400;
  slides::render_testing::Deck deck;
  // The two slides differ only in their text, so comparing slide 0 with slide 1 changes only the
  // pixels where the text is drawn.
  deck.slides = {slides::render_testing::shape(2, kInch, kInch, 6 * kInch, kInch, {"Budget"}),
                 slides::render_testing::shape(2, kInch, kInch, 6 * kInch, kInch, {"Team"})};
  const auto bytes = slides::render_testing::deckBytes(deck);
  auto read =
      call("read_version_bytes",
           {{"name", "plan.pptx"}, {"bytes", Json(std::vector<int>(bytes.begin(), bytes.end()))}});
  ASSERT_TRUE(read.ok()) << read.error();
  const std::string id = answerJson(read.value())["id"].get<std::string>();
  // `$window` makes the difference picture belong to window "main", which is released once the
  // checks are done.
  const auto compare = [&](int leftPage, int rightPage) {
    auto reply = call("compare_slide_page_pixels", {{"left", id},
                                                    {"leftPage", leftPage},
                                                    {"right", id},
                                                    {"rightPage", rightPage},
                                                    {"$window", "main"}});
    EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error());
    return reply.ok() ? answerJson(reply.value()) : Json();
  };
  // A 13.333 × 7.5 inch slide at 96 pixels to the inch.
  const Json same = compare(0, 0);
  // The bitmap width is the drawing width rounded, and the height is width × height / width
  // rounded, both at least 1.
  EXPECT_EQ(same["width"], 1280);
  EXPECT_EQ(same["height"], 720);
  // A slide compared with itself changes no pixel, so its share is "0%".
  EXPECT_EQ(same["changedPixels"], 0);
  EXPECT_EQ(same["share"], "0%");
  const Json changed = compare(0, 1);
  EXPECT_GT(changed["changedPixels"].get<std::uint64_t>(), 0u);
  const auto served = servedImage(changed["diffImage"].get<std::string>());
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->contentType, "image/png");
  releaseWindowImages("main");

  // Slide 7 does not exist in a two-slide deck, so drawing it fails and the command answers
  // `kSlideNotDrawn` before anything is served.
  auto beyond = call("compare_slide_page_pixels",
                     {{"left", id}, {"leftPage", 0}, {"right", id}, {"rightPage", 7}});
  ASSERT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error(), kSlideNotDrawn);
  // The left side is checked first, so a released left id is reported even though the right one is
  // held.
  auto gone = call("compare_slide_page_pixels",
                   {{"left", "gone"}, {"leftPage", 0}, {"right", id}, {"rightPage", 0}});
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error(), "版本「gone」的文件已释放");
}

TEST(ServedDrawings, LiveWithTheirVersionAndKeepTheirPathForTheSameBytes) {
  auto first = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'<'});
  auto second = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'>'});
  const std::string a = serveVersionDrawing("deck", "slide/0", first, "image/svg+xml", "main");
  // Serving the same bytes under the same version and key gives back the path it already has.
  EXPECT_EQ(serveVersionDrawing("deck", "slide/0", first, "image/svg+xml", "main"), a);
  const std::string b = serveVersionDrawing("deck", "slide/1", second, "image/svg+xml", "main");
  // A version's file is served without a key, and it is released together with the version's
  // drawings.
  const std::string file = serveVersionImage("deck", first, "image/png", "main");
  ASSERT_TRUE(servedImage(a).has_value());
  EXPECT_EQ(servedImage(a)->contentType, "image/svg+xml");
  EXPECT_EQ(servedImage(b)->bytes, second);
  // Other bytes under a key replace its path.
  const std::string redrawn =
      serveVersionDrawing("deck", "slide/0", second, "image/svg+xml", "main");
  EXPECT_NE(redrawn, a);
  EXPECT_FALSE(servedImage(a).has_value());
  // Releasing the version drops its file and every drawing.
  releaseVersionImages({"deck"});
  for (const auto& path : {redrawn, b, file}) EXPECT_FALSE(servedImage(path).has_value()) << path;
  // So does closing the window that asked.
  const std::string other =
      serveVersionDrawing("deck2", "slide/0", first, "image/svg+xml", "compare-1");
  // Releasing "main" keeps images kept for other windows; only "compare-1" drops this one.
  releaseWindowImages("main");
  EXPECT_TRUE(servedImage(other).has_value());
  releaseWindowImages("compare-1");
  EXPECT_FALSE(servedImage(other).has_value());
}

}  // namespace
}  // namespace quillo::dispatch
