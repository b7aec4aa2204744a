#include "core/intake/thumbnail.h"

#include "core/intake/families.h"
#include "core/intake/image_encode.h"
#include "core/ooxml/zip_package.h"
#include "core/pdf/page_render.h"

namespace quillo::intake {

namespace {

// A thumbnail is a small picture; anything larger is not one we want to hand to a card.
constexpr std::size_t kMaxThumbnailBytes = 8u << 20;

}  // namespace

std::optional<EmbeddedThumbnail> embeddedThumbnail(std::span<const std::uint8_t> package) {
  ooxml::ZipLimits limits;
  limits.maxEntryBytes = kMaxThumbnailBytes;
  limits.maxTotalBytes = kMaxThumbnailBytes;
  auto zip = ooxml::ZipPackage::open(package, limits);
  if (!zip) return std::nullopt;
  for (const char* name :
       {"docProps/thumbnail.jpeg", "docProps/thumbnail.jpg", "docProps/thumbnail.png"}) {
    if (!zip->contains(name)) continue;
    auto bytes = zip->read(name);
    if (!bytes) return std::nullopt;
    // Trust the picture's own signature, not the part name.
    auto type = sniffFileType(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (type != "image/jpeg" && type != "image/png") return std::nullopt;
    return EmbeddedThumbnail{std::move(*bytes), std::move(*type)};
  }
  return std::nullopt;
}

std::optional<EmbeddedThumbnail> pdfThumbnail(std::span<const std::uint8_t> file) {
  // The width the home screen's cards ask for.
  constexpr double kThumbnailWidth = 180;
  if (sniffFileType(file) != "application/pdf") return std::nullopt;
  auto document = pdf::PdfDocument::open(file, "");
  if (!document) return std::nullopt;
  auto page = pdf::renderForDisplay(**document, 0, kThumbnailWidth);
  if (!page) return std::nullopt;
  auto png = encodePng(static_cast<std::uint32_t>(page->width),
                       static_cast<std::uint32_t>(page->height), pdf::rgbaOf(*page));
  if (!png) return std::nullopt;
  return EmbeddedThumbnail{std::string(png->begin(), png->end()), "image/png"};
}

}  // namespace quillo::intake
