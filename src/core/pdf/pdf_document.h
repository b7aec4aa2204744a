// File: pdf_document.h
//
// An open PDF over bytes the caller keeps alive. Opening never repairs: a file whose
// cross-reference table has to be rebuilt (a truncated or damaged file) counts as unreadable,
// now or when a later lookup finds it broken, so no partial text comes out of it.
//
// Poppler's process-wide settings (font and character-map lookup, its error output) are set
// up on the first open; its own messages are kept out of the process's output.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/util/result.h"

class PDFDoc;

namespace quillo::pdf {

// Page size in PDF points as the page is shown (its /Rotate applied).
struct PageSize {
  double width = 0;
  double height = 0;
};

class PdfDocument {
 public:
  // The bytes must outlive the document.
  static Result<std::unique_ptr<PdfDocument>> open(std::span<const std::uint8_t> bytes,
                                                   const std::string& name);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  int pageCount() const;
  // `page` is 0-based and in range.
  PageSize pageSize(int page) const;
  // True once the file was found damaged (its cross-reference table had to be rebuilt).
  bool damaged() const { return *damaged_; }
  PDFDoc& doc() { return *doc_; }

 private:
  PdfDocument() = default;
  std::shared_ptr<bool> damaged_ = std::make_shared<bool>(false);
  std::unique_ptr<PDFDoc> doc_;
};

std::string passwordMessage(const std::string& name);
std::string unreadableMessage(const std::string& name);

// Pixels per point for showing a page `requestedWidth` pixels wide, never more than 3000
// pixels on either side.
double displayScale(PageSize page, double requestedWidth);

}  // namespace quillo::pdf
