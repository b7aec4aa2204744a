/*
 * Checks the PDF visual check against small Cairo-drawn documents: pages render at the comparison
 * scale, each page pair yields statistics or a failure, a cancellation stops further results, and
 * published batches report leftover pairs as failed unless the run was cancelled. The fixture's
 * two three-page documents share their text, and only the right one's second page carries a grey
 * band, so exactly one same-index pair differs in pixels.
 */
#include "core/visual/visual_check.h"

#include <gtest/gtest.h>

#include <map>

#include "core/pdf/test_pdfs.h"
#include "core/visual/result_batches.h"

namespace quillo::visual {
namespace {

using pdf::testing::drawPdf;
using pdf::testing::showText;

// Three pages of text; with `grey` the second page has a grey band under its text, so its text
// is the same but it looks different.
std::vector<std::uint8_t> threePages(bool grey) {
  // Each lambda draws one page, in order; the band on the middle page is painted before the text,
  // so the page's text is unchanged.
  return drawPdf({[](cairo_t* cr) { showText(cr, 72, 100, "Cover"); },
                  [grey](cairo_t* cr) {
                    if (grey) {
                      cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
                      cairo_rectangle(cr, 72, 300, 200, 40);
                      cairo_fill(cr);
                    }
                    showText(cr, 72, 100, "Chapter one");
                  },
                  [](cairo_t* cr) { showText(cr, 72, 100, "Chapter two"); }});
}

// Each test gets fresh byte buffers, and both sources name them as they are rather than through a
// copy that would go out of scope.
struct VisualCheck : ::testing::Test {
  std::vector<std::uint8_t> left = threePages(false);
  std::vector<std::uint8_t> right = threePages(true);
  PdfSource leftSource() const { return {left, "a.pdf"}; }
  PdfSource rightSource() const { return {right, "b.pdf"}; }
};

// Worked scales: 595 × 842 points × 1.5 give 892.5 → 893 and 1263 pixels; a 3000 × 4000 page is
// capped at 3000 pixels high, a factor of 0.75, so it is 2250 wide.
TEST_F(VisualCheck, PagesAreDrawnAtTheComparisonScale) {
  const struct {
    const char* name;
    double width, height;
    std::uint32_t pixelsWide, pixelsHigh;
  } cases[] = {
      {"an A4 page at 1.5", 595, 842, 893, 1263},
      {"a big page scaled to 3000 pixels high", 3000, 4000, 2250, 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes =
        drawPdf({[](cairo_t* cr) { showText(cr, 72, 100, "Page"); }}, c.width, c.height);
    auto document = pdf::PdfDocument::open(bytes, "page.pdf");
    ASSERT_TRUE(document.ok()) << document.error();
    auto bitmap = renderPdfPageBitmap(**document, 0, nullptr);
    ASSERT_TRUE(bitmap.ok()) << bitmap.error();
    EXPECT_EQ(bitmap->width, c.pixelsWide);
    EXPECT_EQ(bitmap->height, c.pixelsHigh);
    // Four bytes per pixel (RGBA), so a 893 × 1263 bitmap holds 4,511,436 bytes.
    ASSERT_EQ(bitmap->rgba.size(), std::size_t{c.pixelsWide} * c.pixelsHigh * 4);
    // Index 3 is the alpha of the top-left pixel, which no drawing touches.
    EXPECT_EQ(bitmap->rgba[3], 255);  // opaque paper
  }
}

TEST_F(VisualCheck, EachPairReportsItsStatisticsOrFailed) {
  const std::vector<PairToCheck> pairs = {
      {"same", 0, 0}, {"grey", 1, 1}, {"other text", 1, 2}, {"no such page", 2, 7}};
  std::map<std::string, PairResult> got;
  std::vector<std::string> order;
  // Never set, so every pair runs to the end.
  const std::atomic<bool> cancelled{false};
  auto run = checkPdfPages(leftSource(), rightSource(), pairs, cancelled,
                           [&](const std::string& key, PairResult result) {
                             order.push_back(key);
                             got[key] = result;
                           });
  ASSERT_TRUE(run.ok()) << run.error();
  EXPECT_EQ(order, (std::vector<std::string>{"same", "grey", "other text", "no such page"}));
  ASSERT_TRUE(got["same"].has_value());
  EXPECT_EQ(got["same"]->changedPixels, 0u);
  EXPECT_EQ(got["same"]->width, 918u);  // US Letter at 1.5
  EXPECT_EQ(got["same"]->height, 1188u);
  // The band is 200 × 40 points: 300 × 60 pixels, every one of them changed.
  ASSERT_TRUE(got["grey"].has_value());
  EXPECT_EQ(got["grey"]->changedPixels, 300u * 60u);
  // The percentage is reported in hundredths: 18000 changed of 918 × 1188 = 1090584 pixels is
  // 1.650 %, so 165.
  EXPECT_EQ(got["grey"]->diffHundredths, 165u);  // 18000 / 1090584 = 1.65 %
  ASSERT_TRUE(got["other text"].has_value());
  EXPECT_GT(got["other text"]->changedPixels, 0u);
  EXPECT_FALSE(got["no such page"].has_value());
}

TEST_F(VisualCheck, ACancellationEndsTheRunWithoutFurtherResults) {
  const std::vector<PairToCheck> pairs = {{"a", 0, 0}, {"b", 1, 1}, {"c", 2, 2}};
  std::atomic<bool> cancelled{false};
  std::vector<std::string> reported;
  auto run = checkPdfPages(leftSource(), rightSource(), pairs, cancelled,
                           [&](const std::string& key, PairResult) {
                             reported.push_back(key);
                             // Cancelling from inside the first report means "b" and "c" must
                             // never be reported.
                             cancelled.store(true);
                           });
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.error(), kCheckEnded);
  EXPECT_EQ(reported, std::vector<std::string>{"a"});

  // Cancelled before it starts: neither document stays open, nothing is reported.
  reported.clear();
  // The flag is still true from the first run, so this run is cancelled before any pair starts.
  auto early = checkPdfPages(leftSource(), rightSource(), pairs, cancelled,
                             [&](const std::string& key, PairResult) { reported.push_back(key); });
  EXPECT_FALSE(early.ok());
  EXPECT_TRUE(reported.empty());
}

TEST_F(VisualCheck, PublishedRunsFailWhatIsLeftUnlessCancelled) {
  const std::vector<PairToCheck> pairs = {{"a", 0, 0}, {"b", 1, 1}};
  // Only a PDF header line with no body, so opening it fails.
  const std::vector<std::uint8_t> broken = {'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'};
  const struct {
    const char* name;
    bool brokenRight;
    bool cancelAfterFirst;
    std::vector<Json> published;
  } cases[] = {
      {"a document that cannot be opened fails every pair",
       true,
       false,
       {Json::parse(R"({"a":"failed","b":"failed"})")}},
      {"a cancelled run publishes nothing after the cancellation",
       false,
       true,
       {Json::parse(R"({"a":{"width":918,"height":1188,"changedPixels":0,"diffPercent":0}})")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> cancelled{false};
    std::vector<Json> published;
    const PdfSource right = c.brokenRight ? PdfSource{broken, "b.pdf"} : rightSource();
    // The clock function is passed in, and each published batch is recorded as its JSON; with
    // cancelAfterFirst the flag is set after the first batch, so no second batch may appear.
    runVisualCheck(
        leftSource(), right, pairs, cancelled, [] { return std::chrono::steady_clock::now(); },
        [&](const Batch& batch) {
          published.push_back(batchResultsJson(batch));
          if (c.cancelAfterFirst) cancelled.store(true);
        });
    EXPECT_EQ(published, c.published);
  }
}

}  // namespace
}  // namespace quillo::visual
