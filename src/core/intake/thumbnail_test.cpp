/*
 * Tests embeddedThumbnail on two sets of files. Fixture files with a known embedded picture must
 * return those exact bytes with the right MIME type. Corpus files from the CorpusSweep fixture are
 * checked only for the MIME type and a plausible size. Packages with a metafile thumbnail, no
 * thumbnail, broken or empty archives, and plain pictures must all answer nothing.
 */
#include "core/intake/thumbnail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/intake/corpus_sweep.h"

namespace quillo::intake {
namespace {

namespace fs = std::filesystem;

// On an open failure this records a non-fatal test failure and returns an empty vector, which
// embeddedThumbnail then answers with nothing.
std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path kFixtures = QUILLO_FIXTURE_DIR;

TEST(EmbeddedThumbnail, AnswersOnlyPicturesAWebViewCanShow) {
  const struct {
    const char* file;
    const char* picture;  // the embedded picture's fixture, empty: no thumbnail
    const char* mime;
    const char* reason;
  } cases[] = {
      {"word/thumbnail.docx", "intake/photo.jpg", "image/jpeg", "Word package with a JPEG"},
      {"word/thumbnail.pptx", "intake/photo.png", "image/png", "package with a PNG"},
      {"word/metafile_thumbnail.pptx", "", "", "metafile thumbnails are not shown"},
      {"word/disguised_thumbnail.docx", "", "", "metafile bytes under the JPEG name"},
      {"word/edits_a.docx", "", "", "package without a thumbnail"},
      {"word/broken/empty.docx", "", "", "not a package at all"},
      {"word/broken/truncated.docx", "", "", "package cut before its directory"},
      {"intake/photo.png", "", "", "a picture is not a package"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const auto thumbnail = embeddedThumbnail(readFile(kFixtures / c.file));
    // An empty picture path means no thumbnail is expected.
    if (*c.picture == '\0') {
      EXPECT_FALSE(thumbnail.has_value());
      continue;
    }
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_EQ(thumbnail->mime, c.mime);
    const auto picture = readFile(kFixtures / c.picture);
    // The thumbnail must be byte-identical to the fixture picture, so the package entry is
    // returned unchanged.
    EXPECT_EQ(thumbnail->bytes, std::string(picture.begin(), picture.end()));
  }
}

// corpus_ comes from the CorpusSweep fixture.
TEST_F(CorpusSweep, PackagesAnswerTheirThumbnails) {
  const struct {
    const char* file;
    const char* mime;  // empty: no thumbnail
  } cases[] = {
      {"docx/58067.docx", "image/jpeg"},
      {"pptx/shapes.pptx", "image/jpeg"},
      {"pptx/sample_pptx_grouping_issues.pptx", ""},  // a metafile
      {"docx/NoHeadFoot.docx", ""},
      {"bad/zero-bytes.docx", ""},
      {"img/hopper.png", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto thumbnail = embeddedThumbnail(readFile(corpus_ / c.file));
    if (*c.mime == '\0') {
      EXPECT_FALSE(thumbnail.has_value());
    } else {
      ASSERT_TRUE(thumbnail.has_value());
      EXPECT_EQ(thumbnail->mime, c.mime);
      // Corpus thumbnails have no fixture copy, so a size above 1000 bytes only checks that a real
      // picture came back.
      EXPECT_GT(thumbnail->bytes.size(), 1000u);
    }
  }
}

}  // namespace
}  // namespace quillo::intake
