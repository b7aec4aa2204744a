#include "core/intake/thumbnail.h"

#include "core/intake/families.h"
#include "core/intake/zip_package.h"

namespace quillo::intake {

namespace {

// A thumbnail is a small picture; anything larger is not one we want to hand to a card.
constexpr std::size_t kMaxThumbnailBytes = 8u << 20;

}  // namespace

std::optional<EmbeddedThumbnail> embeddedThumbnail(std::span<const std::uint8_t> package) {
  ZipLimits limits;
  limits.maxEntryBytes = kMaxThumbnailBytes;
  limits.maxTotalBytes = kMaxThumbnailBytes;
  auto zip = ZipPackage::open(package, limits);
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

}  // namespace quillo::intake
