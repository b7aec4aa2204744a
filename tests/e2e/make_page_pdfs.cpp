// Writes the PDF pair of the page view's end-to-end test into a folder: the right version edits
// two words on the first page, inserts a page after it, keeps a scanned page (a photo, no text)
// and swaps the last two pages.
//   make_page_pdfs <folder>  →  <folder>/report_a.pdf, <folder>/report_b.pdf
#include <fstream>
#include <string>
#include <vector>

#include "core/pdf/test_pdfs.h"

using namespace quillo::pdf::testing;

namespace {

using Page = std::function<void(cairo_t*)>;

Page textPage(std::vector<std::string> lines) {
  return [lines = std::move(lines)](cairo_t* cr) {
    double baseline = 90;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      showText(cr, 72, baseline, lines[i], i == 0 ? 22 : 13);
      baseline += i == 0 ? 40 : 24;
    }
  };
}

Page scannedPage() {
  return [](cairo_t* cr) { pastePhoto(cr, 0, 0, kPageWidth, kPageHeight); };
}

bool write(const std::string& path, const std::vector<Page>& pages) {
  const auto bytes = drawPdf(pages);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  const Page methods = textPage(
      {"Chapter two: Methods", "Samples were taken every week.", "Each sample was weighed twice."});
  const Page results = textPage(
      {"Chapter four: Results", "The yield rose in spring.", "Losses stayed below two percent."});
  const Page appendix =
      textPage({"Appendix: Tables", "Table one lists the sites.", "Table two lists the dates."});
  const bool a = write(folder + "/report_a.pdf",
                       {textPage({"Quarterly report", "Revenue grew by ten percent this quarter.",
                                  "Costs were flat.", "The outlook is steady."}),
                        methods, scannedPage(), results, appendix});
  const bool b =
      write(folder + "/report_b.pdf",
            {textPage({"Quarterly report", "Revenue grew by twelve percent this quarter.",
                       "Costs were flat.", "The outlook is bright."}),
             textPage({"Chapter one: Overview", "A new overview of the year.",
                       "It sums up the quarter in brief."}),
             methods, scannedPage(), appendix, results});
  return a && b ? 0 : 1;
}
