#include "core/pdf/read_pages.h"

#include "core/pdf/native_text.h"
#include "core/pdf/pdf_document.h"

namespace quillo::pdf {

Result<std::vector<ReadPage>> readPdfPages(std::span<const std::uint8_t> bytes,
                                           const std::string& name, const ReadOptions& options) {
  auto opened = PdfDocument::open(bytes, name);
  if (!opened) return fail(opened.error());
  PdfDocument& document = **opened;
  const int count = document.pageCount();
  if (options.page && (*options.page < 0 || *options.page >= count))
    return fail(unreadableMessage(name));
  const int first = options.page.value_or(0);
  const int last = options.page ? first + 1 : count;

  std::vector<ReadPage> pages;
  pages.reserve(static_cast<std::size_t>(last - first));
  for (int index = first; index < last; ++index) {
    if (options.cancelled != nullptr && options.cancelled->load()) return fail(kReadCancelled);
    NativePage native = readNativeText(document, index);
    // A page whose objects could only be found by rebuilding the file's table is damaged.
    if (document.damaged()) return fail(unreadableMessage(name));
    ReadPage page;
    for (const auto& line : native.lines) page.record.lines.push_back(line.text);
    page.record.headings = std::move(native.headings);
    page.record.paragraphs = std::move(native.paragraphs);
    page.layout = std::move(native.lines);
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace quillo::pdf
