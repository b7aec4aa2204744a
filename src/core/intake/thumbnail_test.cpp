#include "core/intake/thumbnail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace quillo::intake {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedThumbnail, AnswersOnlyPicturesAWebViewCanShow) {
  const fs::path corpus = QUILLO_CORPUS_DIR;
  const struct {
    const char* file;
    const char* mime;  // empty: no thumbnail
    const char* reason;
  } cases[] = {
      {"docx/58067.docx", "image/jpeg", "Word package with a JPEG thumbnail"},
      {"pptx/shapes.pptx", "image/jpeg", "deck with a JPEG thumbnail"},
      {"pptx/sample_pptx_grouping_issues.pptx", "", "metafile thumbnails are not shown"},
      {"docx/NoHeadFoot.docx", "", "package without a thumbnail"},
      {"bad/zero-bytes.docx", "", "not a package at all"},
      {"img/hopper.png", "", "a picture is not a package"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const auto bytes = readFile(corpus / c.file);
    const auto thumbnail = embeddedThumbnail(bytes);
    if (std::string(c.mime).empty()) {
      EXPECT_FALSE(thumbnail.has_value());
    } else {
      ASSERT_TRUE(thumbnail.has_value());
      EXPECT_EQ(thumbnail->mime, c.mime);
      EXPECT_GT(thumbnail->bytes.size(), 1000u);
    }
  }
}

}  // namespace
}  // namespace quillo::intake
