#include "core/pdf/pdf_document.h"

#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Stream.h>

#include <algorithm>
#include <mutex>

namespace quillo::pdf {
namespace {

void quietErrors(ErrorCategory, Goffset, const char*) {}

void setUpPoppler() {
  static std::once_flag once;
  std::call_once(once, [] {
    globalParams = std::make_unique<GlobalParams>();
    // Damaged files are refused by their own signs; poppler's running commentary on them
    // would only fill the log.
    setErrorCallback(quietErrors);
  });
}

}  // namespace

std::string passwordMessage(const std::string& name) {
  return "「" + name + "」需要打开密码，请先解锁并保存副本后比较";
}

std::string unreadableMessage(const std::string& name) {
  return "无法读取「" + name + "」的 PDF 正文，请确认文件可打开，或重新导出 PDF 后重试";
}

Result<std::unique_ptr<PdfDocument>> PdfDocument::open(std::span<const std::uint8_t> bytes,
                                                       const std::string& name) {
  setUpPoppler();
  std::unique_ptr<PdfDocument> document(new PdfDocument());
  auto damaged = document->damaged_;
  // The stream only reads the bytes; poppler's interface takes them as mutable.
  auto* stream =
      new MemStream(const_cast<char*>(reinterpret_cast<const char*>(bytes.data())),  // NOLINT
                    0, static_cast<Goffset>(bytes.size()), Object(objNull));
  document->doc_ = std::make_unique<PDFDoc>(stream, std::nullopt, std::nullopt, nullptr,
                                            [damaged] { *damaged = true; });
  PDFDoc& doc = *document->doc_;
  if (!doc.isOk()) {
    if (doc.getErrorCode() == errEncrypted) return fail(passwordMessage(name));
    return fail(unreadableMessage(name));
  }
  if (*damaged || doc.getNumPages() <= 0) return fail(unreadableMessage(name));
  return document;
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const { return doc_->getNumPages(); }

PageSize PdfDocument::pageSize(int page) const {
  const int number = page + 1;
  const double w = doc_->getPageCropWidth(number);
  const double h = doc_->getPageCropHeight(number);
  if (doc_->getPageRotate(number) % 180 != 0) return {h, w};
  return {w, h};
}

double displayScale(PageSize page, double requestedWidth) {
  constexpr double kMaxSide = 3000;
  if (page.width <= 0 || page.height <= 0) return 1;
  return std::min({requestedWidth / page.width, kMaxSide / page.height, kMaxSide / page.width});
}

}  // namespace quillo::pdf
