#include <gtest/gtest.h>

#include <string>

#include "dispatch/commands.h"
#include "dispatch/served_images.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

struct SlideCommands : ::testing::Test, CommandHarness {};

TEST_F(SlideCommands, ARenderOfAReleasedVersionNamesIt) {
  auto reply = call("render_slide", {{"id", "gone"}, {"index", 0}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "版本「gone」的文件已释放");
  auto negative = call("render_slide", {{"id", "gone"}, {"index", -1}});
  ASSERT_FALSE(negative.ok());
  EXPECT_NE(negative.error().find("invalid args `index`"), std::string::npos);
}

TEST(ServedDrawings, LiveWithTheirVersionAndKeepTheirPathForTheSameBytes) {
  auto first = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'<'});
  auto second = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'>'});
  const std::string a = serveVersionDrawing("deck", "slide/0", first, "image/svg+xml", "main");
  EXPECT_EQ(serveVersionDrawing("deck", "slide/0", first, "image/svg+xml", "main"), a);
  const std::string b = serveVersionDrawing("deck", "slide/1", second, "image/svg+xml", "main");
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
  releaseWindowImages("main");
  EXPECT_TRUE(servedImage(other).has_value());
  releaseWindowImages("compare-1");
  EXPECT_FALSE(servedImage(other).has_value());
}

}  // namespace
}  // namespace quillo::dispatch
