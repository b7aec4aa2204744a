/*
 * Checks the built-in asset table through findEmbedded, decompress and contentTypeFor. Each row
 * must be found by its own path, decompress, and sit in strictly increasing path order. "/" and
 * "/favicon.ico" must resolve to existing rows, and unknown or near-miss paths must not. Bytes
 * that are not valid compressed data must be refused, and content types are expected to follow the
 * extension regardless of its case.
 */
#include "assets/embedded_files.h"

#include <gtest/gtest.h>

#include <string>

namespace quillo::assets {
namespace {

TEST(EmbeddedFiles, EntryPageIsStoredCompressedAndServedWhole) {
  const EmbeddedFile* index = findEmbedded("/index.html");
  ASSERT_NE(index, nullptr);
  // The alias must yield the very same row pointer, not a second entry holding equal bytes.
  EXPECT_EQ(findEmbedded("/"), index);
  auto html = decompress(*index);
  ASSERT_TRUE(html.has_value());
  const std::string text(html->begin(), html->end());
  EXPECT_NE(text.find("<title>Quillo · 织痕</title>"), std::string::npos);
  // Stored as Brotli: the stored bytes are not the page text itself.
  EXPECT_NE(std::string(reinterpret_cast<const char*>(index->data), index->size).find("<title>"),
            0u);
  // The stored form must be smaller than the page it expands to.
  EXPECT_LT(index->size, html->size());
}

TEST(EmbeddedFiles, EveryFileDecompressesAndTheTableIsSorted) {
  ASSERT_GT(kEmbeddedFileCount, 2u);
  bool sawScript = false;
  for (std::size_t i = 0; i < kEmbeddedFileCount; ++i) {
    const auto& file = kEmbeddedFiles[i];
    SCOPED_TRACE(file.path);
    EXPECT_TRUE(decompress(file).has_value());
    if (i > 0) {
      // Strictly less-than also rejects two rows with the same path.
      EXPECT_LT(std::string(kEmbeddedFiles[i - 1].path), std::string(file.path));
    }
    // Lookup must return the table row itself, so pointer equality is checked rather than equal
    // contents.
    EXPECT_EQ(findEmbedded(file.path), &file);
    const std::string path = file.path;
    // rfind with position 0 is a prefix test, so this matches paths under "/assets/" that end in
    // ".js".
    if (path.rfind("/assets/", 0) == 0 && path.size() > 3 && path.substr(path.size() - 3) == ".js")
      sawScript = true;
  }
  EXPECT_TRUE(sawScript);
  EXPECT_EQ(findEmbedded("/missing.html"), nullptr);
  // A shortened name is not found, so lookups match whole paths, not prefixes.
  EXPECT_EQ(findEmbedded("/index.htm"), nullptr);
}

TEST(EmbeddedFiles, TheAppIconIsServedAndNamedByThePage) {
  const EmbeddedFile* icon = findEmbedded("/icon.svg");
  ASSERT_NE(icon, nullptr);
  // The favicon path is expected to alias the SVG icon row.
  EXPECT_EQ(findEmbedded("/favicon.ico"), icon);
  EXPECT_EQ(contentTypeFor(icon->path), "image/svg+xml");
  auto svg = decompress(*icon);
  ASSERT_TRUE(svg.has_value());
  EXPECT_EQ(std::string(svg->begin(), svg->end()).rfind("<svg", 0), 0u);
  auto html = decompress(*findEmbedded("/index.html"));
  ASSERT_TRUE(html.has_value());
  // The build writes page-relative addresses; from /index.html "./icon.svg" is /icon.svg.
  EXPECT_NE(std::string(html->begin(), html->end())
                .find(R"(rel="icon" type="image/svg+xml" href="./icon.svg")"),
            std::string::npos);
}

TEST(EmbeddedFiles, CorruptDataIsRefusedNotServed) {
  // An entry built outside the table shows that decompress judges the bytes alone.
  const unsigned char junk[] = {0xff, 0x00, 0x13, 0x37, 0x42};
  const EmbeddedFile broken{"/broken.js", junk, sizeof junk};
  EXPECT_FALSE(decompress(broken).has_value());
}

TEST(EmbeddedFiles, ContentTypeFollowsTheExtension) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-ab12.js", "text/javascript; charset=utf-8"},
      {"/assets/index.CSS", "text/css; charset=utf-8"},
      {"/ocr/chi_sim.traineddata", "application/octet-stream"},
      {"/fonts/a.woff2", "font/woff2"},
      {"/img/logo.svg", "image/svg+xml"},
      {"/dir.v2/noextension", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(contentTypeFor(c.path), c.type);
  }
}

}  // namespace
}  // namespace quillo::assets
