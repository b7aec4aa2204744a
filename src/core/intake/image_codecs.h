// File: image_codecs.h — one decoder per picture format, behind `decodeImage`. Each checks the
// declared size against `kMaxImagePixels` before allocating pixels.
#pragma once

#include "core/intake/image_decode.h"

namespace quillo::intake::codecs {

Result<Bitmap> decodePng(std::span<const std::uint8_t> bytes);
Result<Bitmap> decodeJpeg(std::span<const std::uint8_t> bytes);
Result<Bitmap> decodeGif(std::span<const std::uint8_t> bytes);
Result<Bitmap> decodeWebp(std::span<const std::uint8_t> bytes);
Result<Bitmap> decodeSvg(std::span<const std::uint8_t> bytes);

// Whether a picture of this size may be decoded.
inline bool sizeAllowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxImagePixels;
}

}  // namespace quillo::intake::codecs
