// Times the visual check of PDF page pairs in-process, and writes the documents
// bench/visual_vs_peers.sh checks.
//
//   visual_bench write <pages> <left.pdf> <right.pdf>   two A4 documents of text, rules and
//                                                       shaded boxes; every tenth page of the
//                                                       right one has a coloured box more, every
//                                                       twenty-fifth a changed line
//   visual_bench check <left.pdf> <right.pdf>           checkPdfPages over the pairs i → i
//
// `check` prints "<ms> <pairs> <pairs with changed pixels> <peak resident MiB>" for one run,
// reading the files included.
#include <cairo-pdf.h>
#include <cairo.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_pdfs.h"
#include "core/pdf/test_pdfs.h"
#include "core/visual/visual_check.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace quillo;

// A4 in PDF points (1/72 inch); `document` passes both to drawPdf so these pages are A4 rather
// than the size drawPdf draws without them.
constexpr double kA4Width = 595;
constexpr double kA4Height = 842;

using quillo::bench::kWords;
using quillo::bench::writeFile;

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both documents are drawn from this one function, so the left and right documents differ only in
// the two `revised` branches. Each lambda captures `page` and `revised` by value because drawPdf
// runs the drawers after this loop has ended. With 100 pages, indexes 3, 28, 53 and 78 get the
// changed line and indexes 7, 17, …, 97 get the box, which never coincide, so 14 pairs should show
// changed pixels.
std::vector<std::uint8_t> document(int pages, bool revised) {
  std::vector<std::function<void(cairo_t*)>> drawers;
  for (int page = 0; page < pages; ++page) {
    drawers.emplace_back([page, revised](cairo_t* cr) {
      cairo_set_source_rgb(cr, 0.93, 0.95, 0.98);
      cairo_rectangle(cr, 48, 40, kA4Width - 96, 36);
      cairo_fill(cr);
      pdf::testing::showText(cr, 56, 64, "Quarterly review, page " + std::to_string(page + 1), 14);
      for (int line = 0; line < 40; ++line) {
        std::string text = "Line " + std::to_string(line + 1);
        for (int w = 0; w < 9; ++w)
          text += std::string(" ") + kWords[(page * 7 + line * 3 + w) % 12];
        if (revised && page % 25 == 3 && line == 20) text += " (revised)";
        pdf::testing::showText(cr, 56, 100 + line * 17.5, text, 10.5);
      }
      cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
      cairo_set_line_width(cr, 0.8);
      cairo_move_to(cr, 48, 810);
      cairo_line_to(cr, kA4Width - 48, 810);
      cairo_stroke(cr);
      if (revised && page % 10 == 7) {
        cairo_set_source_rgb(cr, 0.9, 0.3, 0.2);
        cairo_rectangle(cr, 400, 760, 120, 30);
        cairo_fill(cr);
      }
    });
  }
  return pdf::testing::drawPdf(drawers, kA4Width, kA4Height);
}

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB; it is the peak of the whole
// process, files and page pictures included.
double peakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The clock starts before the files are read, so the printed time covers reading, opening for the
// page count and the check itself.
int check(const std::string& leftPath, const std::string& rightPath) {
  const auto start = Clock::now();
  const auto left = readFile(leftPath);
  const auto right = readFile(rightPath);
  auto leftDocument = pdf::PdfDocument::open(left, leftPath);
  auto rightDocument = pdf::PdfDocument::open(right, rightPath);
  // A document that does not open ends the run with exit code 1 and no message.
  if (!leftDocument || !rightDocument) return 1;
  // Only the first `count` pages are paired; extra pages of the longer document are not checked.
  const int count = std::min((*leftDocument)->pageCount(), (*rightDocument)->pageCount());
  // The documents were opened only to count pages; releasing them here keeps them from holding
  // memory while checkPdfPages works from the bytes.
  leftDocument->reset();
  rightDocument->reset();
  std::vector<visual::PairToCheck> pairs;
  for (int i = 0; i < count; ++i)
    pairs.push_back({std::to_string(i), std::size_t(i), std::size_t(i)});
  std::size_t changed = 0, failed = 0;
  // Nothing sets this flag, so the check always runs through every pair.
  const std::atomic<bool> cancelled{false};
  auto run = visual::checkPdfPages({left, leftPath}, {right, rightPath}, pairs, cancelled,
                                   [&](const std::string&, visual::PairResult result) {
                                     if (!result) ++failed;
                                     if (result && result->changedPixels > 0) ++changed;
                                   });
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // Any failed pair fails the whole run, and then nothing is printed.
  if (!run || failed > 0) return 1;
  std::printf("%.0f %zu %zu %.0f\n", ms, pairs.size(), changed, peakResidentMiB());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 5) {
    // Zero, negative or unreadable page counts all become one page.
    const int pages = std::max(1, std::atoi(argv[2]));
    writeFile(argv[3], document(pages, false));
    writeFile(argv[4], document(pages, true));
    return 0;
  }
  if (mode == "check" && argc == 4) return check(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: visual_bench write <pages> <left.pdf> <right.pdf>\n"
               "       visual_bench check <left.pdf> <right.pdf>\n");
  return 2;
}
