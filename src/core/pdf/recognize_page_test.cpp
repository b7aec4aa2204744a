/*
 * Tests text cleaning directly, then the full reading path through readPdfPages on drawn PDFs with
 * the real engine. Each reading test checks the page record's ocr status, lines, bodyTitle and
 * text source label. Where relevant, it also checks the progress texts and the layout boxes and
 * runs of recognised lines.
 */
#include "core/pdf/recognize_page.h"

#include <gtest/gtest.h>

#include <mutex>

#include "core/pdf/read_pages.h"
#include "core/pdf/test_pdfs.h"

namespace quillo::pdf {
namespace {

using testing::drawPdf;
using testing::kPageHeight;
using testing::kPageWidth;
using testing::pasteTextPicture;
using testing::showText;

TEST(CleanRecognizedText, TrimsAndJoinsHanCharacters) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  中 文 识 别 ", "中文识别"},
      {"Latin words stay apart", "Latin words stay apart"},
      {"版本 A 与\t版本 B", "版本 A 与版本 B"},
      {"\t", ""},
  };
  // The cases cover spaces between Han characters, Latin words that keep their spaces, a mixed
  // line and whitespace that cleans to nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(cleanRecognizedText(c.in), c.out);
  }
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// These read with the real engine and its English and Chinese models.
TEST(Recognition, ScannedPageIsReadWhole) {
  const auto bytes = drawPdf({[](cairo_t* cr) {
    pasteTextPicture(cr, 0, 0, kPageWidth, kPageHeight / 3,
                     {"Quillo compares versions", "中文识别测试"}, 26, 300.0 / 72,
                     "Noto Sans CJK SC");
  }});
  std::vector<std::string> progress;
  std::mutex mutex;
  // Collects every progress text under a mutex. One text is expected for the single page, followed
  // by an empty one.
  auto pages = readPdfPages(bytes, "scan.pdf", {.progress = [&](const std::string& text) {
                              std::lock_guard lock(mutex);
                              progress.push_back(text);
                            }});
  ASSERT_TRUE(pages.ok()) << pages.error();
  const PageRecord& page = pages->front().record;
  EXPECT_EQ(page.ocr, kOcrRecognized);
  // The page has no native lines, so bodyTitle stays unset even though text was read.
  EXPECT_FALSE(page.bodyTitle.has_value());
  EXPECT_TRUE(contains(page.lines, "compares versions")) << ::testing::PrintToString(page.lines);
  EXPECT_TRUE(contains(page.lines, "中文识别")) << ::testing::PrintToString(page.lines);
  EXPECT_EQ(pageTextSource(page), "本机 OCR");
  EXPECT_EQ(progress, (std::vector<std::string>{"正在识别「scan.pdf」第 1 / 1 页", ""}));
  const auto& layout = pages->front().layout;
  ASSERT_EQ(layout.size(), page.lines.size());
  ASSERT_FALSE(layout[0].runs.empty());
  EXPECT_TRUE(layout[0].runs[0].font.empty());
  EXPECT_EQ(layout[0].runs[0].dy, 0);
  // The picture fills the top third of the page, so the first line's box ends above 0.34.
  EXPECT_LT(layout[0].box->bottom, 0.34);
}

TEST(Recognition, BlankPageFindsNothing) {
  // With no pictures and no text, the whole page is read, nothing is found and ocr reports empty.
  auto pages = readPdfPages(drawPdf({[](cairo_t*) {}}), "blank.pdf", {});
  ASSERT_TRUE(pages.ok());
  const PageRecord& page = pages->front().record;
  EXPECT_EQ(page.ocr, kOcrEmpty);
  EXPECT_TRUE(page.lines.empty());
  EXPECT_EQ(pageTextSource(page), "本机 OCR（未识别到文字）");
}

TEST(Recognition, ScreenshotLinesMergeWithTheTextLayerByPosition) {
  const auto bytes = drawPdf({[](cairo_t* cr) {
    showText(cr, 72, 100, "Native heading", 18);
    pasteTextPicture(cr, 72, 200, 420, 80, {"Pasted screenshot words"}, 24);
    showText(cr, 72, 400, "Native closing line");
  }});
  auto pages = readPdfPages(bytes, "mixed.pdf", {});
  ASSERT_TRUE(pages.ok());
  const PageRecord& page = pages->front().record;
  EXPECT_EQ(page.ocr, kOcrRecognized);
  // Exactly three lines in vertical order show the recognised line placed between the two native
  // ones.
  ASSERT_EQ(page.lines.size(), 3u) << ::testing::PrintToString(page.lines);
  EXPECT_EQ(page.lines[0], "Native heading");
  EXPECT_NE(page.lines[1].find("screenshot"), std::string::npos);
  EXPECT_EQ(page.lines[2], "Native closing line");
  EXPECT_EQ(page.bodyTitle, page.lines[1]);
  EXPECT_EQ(pageTextSource(page), "原生文字层 + 本机 OCR");
}

// A letter drawn as a small picture ending a line is read in single-character mode and kept
// beside the native text.
TEST(Recognition, InlineGlyphPictureIsReadAsOneCharacter) {
  const auto bytes = drawPdf({[](cairo_t* cr) {
    showText(cr, 72, 100, "The value is", 14);
    pasteTextPicture(cr, 166, 86, 12, 18, {"X"}, 12, 600.0 / 72);
  }});
  auto pages = readPdfPages(bytes, "glyph.pdf", {});
  ASSERT_TRUE(pages.ok());
  const PageRecord& page = pages->front().record;
  EXPECT_EQ(page.ocr, kOcrRecognized) << ::testing::PrintToString(page.lines);
  EXPECT_TRUE(contains(page.lines, "The value is"));
  // bodyTitle "X" shows that keepsGlyph kept the glyph on a page with native text.
  EXPECT_EQ(page.bodyTitle, "X");
  const auto& layout = pages->front().layout;
  ASSERT_EQ(layout.size(), page.lines.size());
  for (const auto& line : layout) {
    if (line.text != "X") continue;
    ASSERT_TRUE(line.box.has_value());
    // The kept glyph's box must fall within 164 to 180 points, around the picture placed at 166 to
    // 178.
    EXPECT_GT(line.box->left, 164 / kPageWidth);
    EXPECT_LT(line.box->right, 180 / kPageWidth);
  }
}

}  // namespace
}  // namespace quillo::pdf
