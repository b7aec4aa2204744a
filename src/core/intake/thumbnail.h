// File: thumbnail.h
//
// The preview picture an office package may carry (`docProps/thumbnail.*`), or a PDF's first
// page, for the home screen's version cards. Only pictures a web view can show are answered (JPEG,
// PNG); packages without one, metafile thumbnails and anything that is not a readable package
// answer nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quillo::intake {

struct EmbeddedThumbnail {
  std::string bytes;
  std::string mime;  // "image/jpeg" or "image/png"
};

std::optional<EmbeddedThumbnail> embeddedThumbnail(std::span<const std::uint8_t> package);

// A PDF's first page drawn 180 pixels wide, as PNG; nothing for anything that is not a PDF
// whose first page can be drawn.
std::optional<EmbeddedThumbnail> pdfThumbnail(std::span<const std::uint8_t> file);

}  // namespace quillo::intake
