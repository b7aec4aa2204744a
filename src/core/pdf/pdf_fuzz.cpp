// libFuzzer target for PDF reading up to recognition: opening (password and damage refusals),
// the text layer as lines with boxes, pieces and structure maps, the recognition plan (the
// planning drawing, image areas, white-out, text-likeness), and the records written as JSON.
// The engine itself is left out: it reads pixels the core draws, not the file's bytes. Built
// and run by the normal build and tests (cmake/FuzzTargets.cmake; seeds in tests/fuzz/pdf).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/pdf/native_text.h"
#include "core/pdf/page_model.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/recognition_plan.h"

namespace {

// Pages looked at per input: later pages go the same way and only slow the search down.
constexpr int kMaxPages = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillo::pdf;
  auto document = PdfDocument::open(std::span<const std::uint8_t>(data, size), "f.pdf");
  if (!document) return 0;
  const int pages = std::min((*document)->pageCount(), kMaxPages);
  for (int page = 0; page < pages; ++page) {
    NativePage native = readNativeText(**document, page);
    if ((*document)->damaged()) return 0;
    PageRecord record;
    for (const auto& line : native.lines) record.lines.push_back(line.text);
    record.headings = native.headings;
    record.paragraphs = native.paragraphs;
    (void)pageRecordJson(record);
    (void)layoutJson(native.lines);
    (void)pageTextSource(record);
    (void)planRecognition(**document, page, native);
  }
  return 0;
}
