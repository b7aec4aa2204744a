// Times the PDF reader in-process, and writes the documents bench/pdf_vs_peers.sh compares on.
//
//   pdf_bench text <pages> <out.pdf>        a text-only PDF (US Letter, 40 lines a page)
//   pdf_bench scan <out.pdf> <out.png>      one scanned page: English and Chinese text drawn
//                                           into a 300-dpi picture, the picture alone as a PDF
//                                           page, and the same picture as a PNG for the peer
//   pdf_bench read <file.pdf> [rounds]      readPdfPages from the bytes; the best round counts
//
// `read` prints "<best ms> <pages> <lines> <recognised pages> <first round ms>": the first
// round of a scanned file pays for creating the recognition engine, as a command-line peer
// does on every run.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_pdfs.h"
#include "core/pdf/read_pages.h"
#include "core/pdf/test_pdfs.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace quillo::pdf;

using quillo::bench::kWords;
using quillo::bench::writeFile;

int makeText(int pages, const std::string& out) {
  std::vector<std::function<void(cairo_t*)>> drawers;
  for (int page = 0; page < pages; ++page) {
    drawers.emplace_back([page](cairo_t* cr) {
      for (int line = 0; line < 40; ++line) {
        std::string text = "Page " + std::to_string(page + 1) + " line " + std::to_string(line + 1);
        for (int w = 0; w < 8; ++w)
          text += std::string(" ") + kWords[(page * 7 + line * 3 + w) % 12];
        testing::showText(cr, 54, 60 + line * 17.5, text, 11);
      }
    });
  }
  writeFile(out, testing::drawPdf(drawers));
  return 0;
}

int makeScan(const std::string& pdfPath, const std::string& pngPath) {
  const double dpp = 300.0 / 72;
  const int pw = static_cast<int>(testing::kPageWidth * dpp);
  const int ph = static_cast<int>(testing::kPageHeight * dpp);
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
  cairo_t* pc = cairo_create(picture);
  cairo_set_source_rgb(pc, 1, 1, 1);
  cairo_paint(pc);
  cairo_scale(pc, dpp, dpp);
  const char* lines[] = {"Quillo compares versions of one document, change by change.",
                         "The reviewer approves or doubts each change and saves a report.",
                         "扫描页面的中文段落，用于识别测试。",
                         "版本之间的差异逐条列出，便于审阅。"};
  double baseline = 90;
  for (int paragraph = 0; paragraph < 6; ++paragraph) {
    for (const char* line : lines) {
      const bool han = static_cast<unsigned char>(line[0]) >= 0x80;
      testing::showText(pc, 60, baseline, line, 12, han ? "Noto Sans CJK SC" : "DejaVu Serif");
      baseline += 20;
    }
    baseline += 14;
  }
  cairo_destroy(pc);
  cairo_surface_write_to_png(picture, pngPath.c_str());
  writeFile(pdfPath, testing::drawPdf({[&](cairo_t* cr) {
              cairo_scale(cr, 1 / dpp, 1 / dpp);
              cairo_set_source_surface(cr, picture, 0, 0);
              cairo_paint(cr);
            }}));
  cairo_surface_destroy(picture);
  return 0;
}

int read(const std::string& path, int rounds) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  double best = 1e18, first = 0;
  std::size_t pages = 0, lines = 0, recognised = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto begin = Clock::now();
    auto read = readPdfPages(bytes, "bench.pdf", {});
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    if (!read) {
      std::fprintf(stderr, "%s\n", read.error().c_str());
      return 1;
    }
    if (round == 0) first = ms;
    best = std::min(best, ms);
    pages = read->size(), lines = 0, recognised = 0;
    for (const auto& page : *read) {
      lines += page.record.lines.size();
      recognised += page.record.ocr.has_value();
    }
  }
  std::printf("%.1f %zu %zu %zu %.1f\n", best, pages, lines, recognised, first);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "text" && argc == 4) return makeText(std::atoi(argv[2]), argv[3]);
  if (mode == "scan" && argc == 4) return makeScan(argv[2], argv[3]);
  if (mode == "read" && argc >= 3)
    return read(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
  std::fprintf(stderr,
               "usage: pdf_bench text <pages> <out.pdf> | scan <out.pdf> <out.png> | read "
               "<file.pdf> [rounds]\n");
  return 2;
}
