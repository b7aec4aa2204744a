#include "core/intake/thumbnail.h"

#include "core/intake/zip_package.h"

namespace quillo::intake {

namespace {

// A thumbnail is a small picture; anything larger is not one we want to hand to a card.
constexpr std::size_t kMaxThumbnailBytes = 8u << 20;

bool startsWith(const std::string& bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::string_view(bytes).substr(0, magic.size()) == magic;
}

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
    if (startsWith(*bytes, "\xFF\xD8\xFF"))
      return EmbeddedThumbnail{std::move(*bytes), "image/jpeg"};
    if (startsWith(*bytes, "\x89PNG\r\n\x1A\n"))
      return EmbeddedThumbnail{std::move(*bytes), "image/png"};
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quillo::intake
