#include "core/pdf/read_pages.h"

#include <memory>

#include "core/pdf/native_text.h"
#include "core/pdf/ocr_engine.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/recognition_plan.h"
#include "core/pdf/recognize_page.h"

namespace quillo::pdf {
namespace {

ReadPage nativePage(NativePage&& native) {
  ReadPage page;
  for (const auto& line : native.lines) page.record.lines.push_back(line.text);
  page.record.headings = std::move(native.headings);
  page.record.paragraphs = std::move(native.paragraphs);
  page.layout = std::move(native.lines);
  return page;
}

}  // namespace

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
  auto isCancelled = [&] { return options.cancelled != nullptr && options.cancelled->load(); };

  // Opened on the first page that needs recognition, closed (releasing the engine when no other
  // document holds one) when the reading ends, however it ends.
  std::unique_ptr<OcrHandle> ocr;
  std::vector<ReadPage> pages;
  pages.reserve(static_cast<std::size_t>(last - first));
  for (int index = first; index < last; ++index) {
    if (isCancelled()) return fail(kReadCancelled);
    NativePage native = readNativeText(document, index);
    // A page whose objects could only be found by rebuilding the file's table is damaged.
    if (document.damaged()) return fail(unreadableMessage(name));

    auto plan = planRecognition(document, index, native, options.cancelled);
    if (isCancelled()) return fail(kReadCancelled);
    if (document.damaged()) return fail(unreadableMessage(name));
    if (!plan && !native.lines.empty()) {
      ReadPage page = nativePage(std::move(native));
      page.record.ocr = kOcrFailed;
      pages.push_back(std::move(page));
      continue;
    }
    if (plan && plan->kind == RecognitionPlan::Kind::None) {
      pages.push_back(nativePage(std::move(native)));
      continue;
    }
    if (!ocr) ocr = std::make_unique<OcrHandle>(options.progress);
    const std::string progress = "正在识别「" + name + "」第 " + std::to_string(index + 1) + " / " +
                                 std::to_string(count) + " 页";
    const RecognitionPlan* regions =
        plan && plan->kind == RecognitionPlan::Kind::Regions ? &*plan : nullptr;
    ReadPage page = recognizePage(document, index, regions, native.headings, native.paragraphs,
                                  *ocr, progress, options.cancelled);
    if (isCancelled()) return fail(kReadCancelled);
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace quillo::pdf
