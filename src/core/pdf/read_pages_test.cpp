#include "core/pdf/read_pages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/pdf/pdf_document.h"
#include "core/pdf/test_pdfs.h"

namespace quillo::pdf {
namespace {

using testing::drawPdf;
using testing::kPageHeight;
using testing::kPageWidth;
using testing::showText;

std::vector<std::uint8_t> twoPageText() {
  return drawPdf({[](cairo_t* cr) {
                    showText(cr, 72, 100, "Quillo compares versions");
                    showText(cr, 72, 130, "第二行 中文", 12, "Noto Sans CJK SC");
                  },
                  [](cairo_t* cr) { showText(cr, 300, 700, "Page two", 20); }});
}

std::vector<ReadPage> readAll(const std::vector<std::uint8_t>& bytes, ReadOptions options = {}) {
  auto pages = readPdfPages(bytes, "doc.pdf", options);
  EXPECT_TRUE(pages.ok()) << (pages.ok() ? "" : pages.error());
  return pages.ok() ? std::move(*pages) : std::vector<ReadPage>{};
}

TEST(ReadPdfPages, TextLayerGivesLinesWithBoxesAndPieces) {
  const auto pages = readAll(twoPageText());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].record.lines,
            (std::vector<std::string>{"Quillo compares versions", "第二行 中文"}));
  EXPECT_EQ(pages[1].record.lines, std::vector<std::string>{"Page two"});
  for (const auto& page : pages) {
    EXPECT_FALSE(page.record.ocr.has_value());
    EXPECT_TRUE(page.record.headings.empty());
    ASSERT_EQ(page.layout.size(), page.record.lines.size());
  }

  const LayoutLine& first = pages[0].layout[0];
  ASSERT_TRUE(first.box.has_value());
  EXPECT_NEAR(first.box->left, 72 / kPageWidth, 0.002);
  // The box spans the baseline: one em of ascent above it, the descent below.
  EXPECT_NEAR(first.box->top, (100 - 12) / kPageHeight, 0.002);
  EXPECT_GT(first.box->bottom, 100 / kPageHeight);
  EXPECT_LT(first.box->bottom, 105 / kPageHeight);
  ASSERT_EQ(first.runs.size(), 3u);
  const std::size_t starts[] = {0, 7, 16};
  const char* texts[] = {"Quillo", "compares", "versions"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(first.runs[i].start, starts[i]);
    EXPECT_EQ(first.runs[i].text, texts[i]);
    EXPECT_EQ(first.runs[i].font, "DejaVuSans");
    EXPECT_NEAR(first.runs[i].dx, first.runs[i].box.right - first.runs[i].box.left, 1e-9);
    EXPECT_EQ(first.runs[i].dy, 0);
  }
  EXPECT_LT(first.runs[0].box.right, first.runs[1].box.left);
  EXPECT_NEAR(first.box->right, first.runs[2].box.right, 1e-9);

  // Offsets count UTF-16 units, as the web view slices the line.
  const LayoutLine& chinese = pages[0].layout[1];
  ASSERT_EQ(chinese.runs.size(), 2u);
  EXPECT_EQ(chinese.runs[1].start, 4u);
  EXPECT_EQ(chinese.runs[1].text, "中文");
}

TEST(ReadPdfPages, OnePageByIndex) {
  const auto pages = readAll(twoPageText(), {.page = 1});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].record.lines, std::vector<std::string>{"Page two"});
}

TEST(ReadPdfPages, TaggedHeadingAndTwoLineParagraph) {
  const auto bytes = drawPdf({[](cairo_t* cr) {
    cairo_tag_begin(cr, "Document", "");
    cairo_tag_begin(cr, "H2", "");
    showText(cr, 72, 90, "Section title", 18);
    cairo_tag_end(cr, "H2");
    cairo_tag_begin(cr, "P", "");
    showText(cr, 72, 130, "The first line of the paragraph");
    showText(cr, 72, 146, "and its second line.");
    cairo_tag_end(cr, "P");
    cairo_tag_begin(cr, "P", "");
    showText(cr, 72, 180, "Another paragraph");
    cairo_tag_end(cr, "P");
    cairo_tag_end(cr, "Document");
  }});
  const auto pages = readAll(bytes);
  ASSERT_EQ(pages.size(), 1u);
  const PageRecord& page = pages[0].record;
  ASSERT_EQ(page.lines.size(), 4u);
  EXPECT_EQ(page.headings, (std::map<int, int>{{0, 2}}));
  EXPECT_EQ(page.paragraphs, (std::map<int, int>{{0, 0}, {1, 1}, {2, 1}, {3, 2}}));
}

// The file as qpdf writes it with an open password.
std::vector<std::uint8_t> encrypted(const std::vector<std::uint8_t>& plain) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("quillo-pdf-" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::ofstream(dir / "plain.pdf", std::ios::binary)
        .write(reinterpret_cast<const char*>(plain.data()),
               static_cast<std::streamsize>(plain.size()));
  }
  const std::string command = "qpdf --encrypt secret owner 256 -- '" +
                              (dir / "plain.pdf").string() + "' '" + (dir / "locked.pdf").string() +
                              "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << "qpdf is needed for this test";
  std::ifstream in(dir / "locked.pdf", std::ios::binary);
  std::vector<std::uint8_t> out{std::istreambuf_iterator<char>(in), {}};
  fs::remove_all(dir);
  return out;
}

TEST(ReadPdfPages, RefusalsNameTheFile) {
  const auto plain = twoPageText();
  auto truncated = plain;
  truncated.resize(plain.size() * 2 / 3);
  std::vector<std::uint8_t> notPdf(std::begin("%PDF-1.7\nnothing here"),
                                   std::end("%PDF-1.7\nnothing here"));
  const std::string general =
      "无法读取「doc.pdf」的 PDF 正文，请确认文件可打开，或重新导出 PDF 后重试";
  struct Case {
    const char* why;
    std::vector<std::uint8_t> bytes;
    std::optional<int> page;
    std::string message;
  } cases[] = {
      {"open password", encrypted(plain), {}, "「doc.pdf」需要打开密码，请先解锁并保存副本后比较"},
      {"cut short", truncated, {}, general},
      {"no objects", notPdf, {}, general},
      {"empty file", {}, {}, general},
      {"page past the end", plain, 2, general},
      {"negative page", plain, -1, general},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto pages = readPdfPages(c.bytes, "doc.pdf", {.page = c.page});
    ASSERT_FALSE(pages.ok());
    EXPECT_EQ(pages.error(), c.message);
  }
}

TEST(ReadPdfPages, CancelledReadStops) {
  std::atomic<bool> cancelled{true};
  auto pages = readPdfPages(twoPageText(), "doc.pdf", {.cancelled = &cancelled});
  ASSERT_FALSE(pages.ok());
  EXPECT_EQ(pages.error(), kReadCancelled);
}

TEST(PageTextSource, LabelsTellWhereTheTextCameFrom) {
  struct Case {
    const char* why;
    PageRecord page;
    const char* label;
  } cases[] = {
      {"text layer", {.lines = {"a"}}, "原生文字层"},
      {"nothing", {}, "空白页"},
      {"recognised alone", {.lines = {"a"}, .ocr = kOcrRecognized}, "本机 OCR"},
      {"recognised beside text",
       {.lines = {"a", "b"}, .ocr = kOcrRecognized, .bodyTitle = "b"},
       "原生文字层 + 本机 OCR"},
      {"failed with text", {.lines = {"a"}, .ocr = kOcrFailed}, "原生文字层 + 本机 OCR（失败）"},
      {"failed without text", {.ocr = kOcrFailed}, "本机 OCR（失败）"},
      {"found nothing", {.ocr = kOcrEmpty}, "本机 OCR（未识别到文字）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(pageTextSource(c.page), c.label);
  }
}

TEST(DisplayScale, RequestedWidthCappedAt3000PixelsEitherSide) {
  struct Case {
    const char* why;
    PageSize page;
    double width;
    double scale;
  } cases[] = {
      {"original view", {612, 792}, 1250, 1250.0 / 612},
      {"thumbnail", {612, 792}, 180, 180.0 / 612},
      {"tall page capped by height", {612, 7920}, 1250, 3000.0 / 7920},
      {"wide request capped by width", {100, 100}, 5000, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_DOUBLE_EQ(displayScale(c.page, c.width), c.scale);
  }
}

}  // namespace
}  // namespace quillo::pdf
