/*
 * Tests planRecognition on small drawn PDFs. planOf opens the bytes, reads page 0's native text
 * and plans it; if either step fails, it records a failure and returns an empty plan. A table of
 * drawings checks the plan kind and the counts of areas and ignored pictures. Two further tests
 * check the joined region, the order of native lines, a single-glyph area and a trimmed framed
 * area.
 */
#include "core/pdf/recognition_plan.h"

#include <gtest/gtest.h>

#include "core/pdf/native_text.h"
#include "core/pdf/test_pdfs.h"

namespace quillo::pdf {
namespace {

using testing::drawPdf;
using testing::kPageHeight;
using testing::kPageWidth;
using testing::pastePhoto;
using testing::pasteTextPicture;
using testing::showText;
using testing::showTextAsOutlines;
using Kind = RecognitionPlan::Kind;

RecognitionPlan planOf(const std::vector<std::uint8_t>& bytes) {
  auto document = PdfDocument::open(bytes, "p.pdf");
  EXPECT_TRUE(document.ok());
  // Avoids dereferencing a document that failed to open.
  if (!document) return {};
  const NativePage native = readNativeText(**document, 0);
  auto plan = planRecognition(**document, 0, native);
  EXPECT_TRUE(plan.ok());
  return plan ? std::move(*plan) : RecognitionPlan{};
}

void scan(cairo_t* cr) {
  pasteTextPicture(cr, 0, 0, kPageWidth, kPageHeight, {"Scanned page of text"}, 24, 150.0 / 72);
}

TEST(RecognitionPlan, WhereRecognitionIsNeeded) {
  struct Case {
    const char* why;
    std::function<void(cairo_t*)> page;
    Kind kind;
    std::size_t areas;
    std::size_t ignored;
  } cases[] = {
      {"text layer only", [](cairo_t* cr) { showText(cr, 72, 100, "Plain text"); }, Kind::None, 0,
       0},
      {"blank page", [](cairo_t*) {}, Kind::FullPage, 0, 0},
      {"text as outlines, no pictures",
       [](cairo_t* cr) { showTextAsOutlines(cr, 72, 200, "Outlined words"); }, Kind::FullPage, 0,
       0},
      {"one scanned picture", scan, Kind::FullPage, 0, 0},
      {"scan with a logo that holds no text",
       [](cairo_t* cr) {
         scan(cr);
         // The small photograph does not look like text, so it is ignored. Because one picture was
         // ignored, the whole-page scan area stays a region instead of becoming FullPage.
         pastePhoto(cr, 500, 20, 60, 45);
       },
       Kind::Regions, 1, 1},
      {"small photograph beside text",
       [](cairo_t* cr) {
         showText(cr, 72, 100, "Caption text");
         // The photograph is small and does not look like text, so no area remains, and the plan
         // resets to the default. That is why zero ignored pictures are expected.
         pastePhoto(cr, 72, 300, 120, 90);
       },
       Kind::None, 0, 0},
      {"large photograph clear of text",
       [](cairo_t* cr) {
         showText(cr, 72, 100, "Caption text");
         // Large and not overlapped by the caption line, so it becomes an area without any text
         // check.
         pastePhoto(cr, 72, 300, 400, 300);
       },
       Kind::Regions, 1, 0},
      {"screenshot of text below the text layer",
       [](cairo_t* cr) {
         showText(cr, 72, 100, "Native heading");
         // No native line reaches into the picture, so it is kept whole as one area.
         pasteTextPicture(cr, 72, 200, 400, 160, {"Pasted screenshot", "of two lines"}, 22);
       },
       Kind::Regions, 1, 0},
      {"picture under its own invisible text layer",
       [](cairo_t* cr) {
         pasteTextPicture(cr, 72, 200, 400, 160, {"Same words"}, 22);
         // The line lies over the picture. The picture is kept because ink remains after the
         // line's box is whitened.
         showText(cr, 72, 230, "Same words", 22);
       },
       Kind::Regions, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case is a one-page PDF built from its drawing.
    const RecognitionPlan plan = planOf(drawPdf({c.page}));
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.areas.size(), c.areas);
    EXPECT_EQ(plan.ignoredImages.size(), c.ignored);
  }
}

TEST(RecognitionPlan, RegionCoversTheAreasAndKeepsTheNativeLinesInOrder) {
  const RecognitionPlan plan = planOf(drawPdf({[](cairo_t* cr) {
    // Lines are drawn out of reading order, so the top-then-left sort in plan.native becomes
    // visible.
    showText(cr, 300, 100, "right");
    showText(cr, 72, 100, "left");
    showText(cr, 72, 60, "top");
    pasteTextPicture(cr, 72, 200, 400, 160, {"Pasted screenshot"}, 22);
  }}));
  ASSERT_EQ(plan.kind, Kind::Regions);
  ASSERT_EQ(plan.areas.size(), 1u);
  // The only area is the whole screenshot, so the region equals its placement within 1/256.
  EXPECT_NEAR(plan.region.left, 72 / kPageWidth, 1.0 / 256);
  EXPECT_NEAR(plan.region.top, 200 / kPageHeight, 1.0 / 256);
  EXPECT_NEAR(plan.region.right, 472 / kPageWidth, 1.0 / 256);
  EXPECT_NEAR(plan.region.bottom, 360 / kPageHeight, 1.0 / 256);
  std::vector<std::string> order;
  for (const auto& n : plan.native) order.push_back(n.line.text);
  EXPECT_EQ(order, (std::vector<std::string>{"top", "left", "right"}));
  // "top" was the third line drawn, so its original index is 2.
  EXPECT_EQ(plan.native[0].index, 2);
}

TEST(RecognitionPlan, SmallPicturesOfGlyphsAndFramedWords) {
  // One letter drawn as a picture at the end of a line of text (inside a line, the line's box
  // blanks it).
  const RecognitionPlan inlineGlyph = planOf(drawPdf({[](cairo_t* cr) {
    showText(cr, 72, 100, "The value is", 14);
    // The picture sits just after the line and about as tall as it, so it is small, inline and
    // marked as an inline glyph.
    pasteTextPicture(cr, 166, 86, 12, 18, {"X"}, 12, 600.0 / 72);
  }}));
  ASSERT_EQ(inlineGlyph.kind, Kind::Regions);
  ASSERT_EQ(inlineGlyph.areas.size(), 1u);
  EXPECT_EQ(inlineGlyph.areas[0].single, "inline");

  // A small framed word: the area is trimmed to inside the frame.
  const Box placed{72 / kPageWidth, 400 / kPageHeight, 232 / kPageWidth, 450 / kPageHeight};
  const RecognitionPlan framed = planOf(drawPdf({[](cairo_t* cr) {
    showText(cr, 72, 100, "Form");
    // The final true draws a frame. Because the looksLikeText box covers only the word, each edge
    // of the area lies strictly inside the placement.
    pasteTextPicture(cr, 72, 400, 160, 50, {"APPROVED"}, 20, 300.0 / 72, "DejaVu Sans", true);
  }}));
  ASSERT_EQ(framed.kind, Kind::Regions);
  ASSERT_EQ(framed.areas.size(), 1u);
  const Box& area = framed.areas[0].box;
  EXPECT_TRUE(framed.areas[0].single.empty());
  EXPECT_GT(area.left, placed.left);
  EXPECT_GT(area.top, placed.top);
  EXPECT_LT(area.right, placed.right);
  EXPECT_LT(area.bottom, placed.bottom);
}

}  // namespace
}  // namespace quillo::pdf
