/*
 * Draws PDF page pairs at the comparison scale and compares them pixel by pixel, reporting one
 * result per pair. checkPdfPages opens both documents, then for each pair draws the left and right
 * pages with renderPdfPageBitmap and compares the two bitmaps with pixels::comparePixels. Any step
 * that fails leaves that pair's result empty. The cancellation flag is tested after each open and
 * each drawing, and once it is set the run ends with kCheckEnded before the next report.
 */
#include "core/visual/visual_check.h"

#include "core/pdf/page_render.h"

namespace quillo::visual {
namespace {

bool isCancelled(const std::atomic<bool>* cancelled) {
  // A null flag means the drawing cannot be cancelled.
  return cancelled != nullptr && cancelled->load();
}

}  // namespace

Result<PageBitmap> renderPdfPageBitmap(pdf::PdfDocument& document, int page,
                                       const std::atomic<bool>* cancelled) {
  if (isCancelled(cancelled)) return fail(kCheckEnded);
  const pdf::PageSize size = document.pageSize(page);
  const pixels::RenderScale scale = pixels::renderScale(size.width, size.height);
  // The negated comparison also rejects a NaN scale, as well as a bitmap with zero width or
  // height.
  if (!(scale.scale > 0) || scale.width == 0 || scale.height == 0) return fail("page has no area");
  pdf::RenderRequest request;
  request.scale = scale.scale;
  request.slice =
      pdf::PixelRect{0, 0, static_cast<int>(scale.width), static_cast<int>(scale.height)};
  request.cancelled = cancelled;
  auto rendered = pdf::renderPage(document, page, request);
  // Tested again after drawing, so a drawing cancelled partway through fails with kCheckEnded
  // rather than with the renderer's own error.
  if (isCancelled(cancelled)) return fail(kCheckEnded);
  if (!rendered) return fail(rendered.error());
  PageBitmap out;
  out.width = static_cast<std::uint32_t>(rendered->bitmap.width);
  out.height = static_cast<std::uint32_t>(rendered->bitmap.height);
  out.rgba = pdf::rgbaOf(rendered->bitmap);
  return out;
}

Result<Unit> checkPdfPages(const PdfSource& left, const PdfSource& right,
                           const std::vector<PairToCheck>& pairs,
                           const std::atomic<bool>& cancelled,
                           const std::function<void(const std::string& key, PairResult)>& report) {
  // A document that finishes opening after a cancellation is dropped at once (its handle goes
  // out of scope with the early return).
  auto leftDocument = pdf::PdfDocument::open(left.bytes, left.name);
  if (cancelled.load()) return fail(kCheckEnded);
  if (!leftDocument) return fail(leftDocument.error());
  auto rightDocument = pdf::PdfDocument::open(right.bytes, right.name);
  if (cancelled.load()) return fail(kCheckEnded);
  if (!rightDocument) return fail(rightDocument.error());

  for (const auto& pair : pairs) {
    PairResult result;
    // A pair whose page index is past either document's page count is reported as failed without
    // any drawing.
    const bool inRange = pair.left < static_cast<std::size_t>((*leftDocument)->pageCount()) &&
                         pair.right < static_cast<std::size_t>((*rightDocument)->pageCount());
    if (inRange) {
      auto before = renderPdfPageBitmap(**leftDocument, static_cast<int>(pair.left), &cancelled);
      if (cancelled.load()) return fail(kCheckEnded);
      // The right page is drawn only when the left one succeeded, so a failed left page costs no
      // second drawing.
      if (before) {
        auto after = renderPdfPageBitmap(**rightDocument, static_cast<int>(pair.right), &cancelled);
        if (cancelled.load()) return fail(kCheckEnded);
        if (after) result = pixels::comparePixels(before->view(), after->view());
      }
    }
    // A document found damaged while drawing draws nothing trustworthy.
    if ((*leftDocument)->damaged() || (*rightDocument)->damaged()) result.reset();
    report(pair.key, result);
  }
  // Reached only when every pair has reported.
  return Unit{};
}

}  // namespace quillo::visual
