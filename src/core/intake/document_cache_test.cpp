#include "core/intake/document_cache.h"

#include <gtest/gtest.h>

namespace quillo::intake {
namespace {

CachedFile pictureFile(std::size_t bytes, const std::string& owner) {
  auto picture = std::make_shared<Bitmap>();
  picture->width = 1;
  picture->height = static_cast<std::uint32_t>(bytes / 4);
  picture->rgba.assign(bytes, 0);
  CachedFile file;
  file.name = "p.png";
  file.owner = owner;
  file.bytes = std::make_shared<const std::vector<std::uint8_t>>(1, 0);
  file.picture = std::move(picture);
  return file;
}

TEST(DocumentCache, KeepsDecodedPicturesOnlyWithinTheirBudget) {
  DocumentCache cache(100);
  cache.put("a", pictureFile(40, "w1"));
  cache.put("b", pictureFile(40, "w1"));
  ASSERT_TRUE(cache.get("a")->picture);
  // The third picture goes over the budget: the oldest loses its pixels, never its bytes.
  cache.put("c", pictureFile(40, "w2"));
  EXPECT_FALSE(cache.get("a")->picture);
  EXPECT_TRUE(cache.get("a")->bytes);
  EXPECT_TRUE(cache.get("b")->picture);
  EXPECT_TRUE(cache.get("c")->picture);

  // Released pictures free their share: two more fit once "b" and w2's "c" are gone.
  EXPECT_EQ(cache.release({"b", "unknown"}), 1u);
  EXPECT_EQ(cache.releaseOwner("w2"), 1u);
  cache.put("d", pictureFile(40, "w1"));
  cache.put("e", pictureFile(40, "w1"));
  EXPECT_TRUE(cache.get("d")->picture);
  EXPECT_TRUE(cache.get("e")->picture);

  // Reading a version again replaces its pixels instead of counting them twice.
  cache.put("e", pictureFile(40, "w1"));
  EXPECT_TRUE(cache.get("d")->picture);

  // A picture larger than the whole budget is still kept while it is the newest.
  cache.put("f", pictureFile(400, "w1"));
  EXPECT_TRUE(cache.get("f")->picture);
  EXPECT_FALSE(cache.get("d")->picture);
  EXPECT_FALSE(cache.get("e")->picture);
}

}  // namespace
}  // namespace quillo::intake
