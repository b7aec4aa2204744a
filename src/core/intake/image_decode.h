// File: image_decode.h
//
// Pictures of the image family decoded completely in the core: PNG, JPEG (EXIF orientation
// applied, as a browser shows it), GIF (first frame on its logical screen), WebP (still or
// the first frame of an animation) and SVG (rendered at its intrinsic size).
//
// Invariants: a decoded bitmap is non-empty, 8-bit RGBA, not premultiplied, rows top to
// bottom, width × height × 4 bytes, and never larger than `kMaxImagePixels`. Dimensions are
// checked from the header before any pixel buffer is allocated, so a hostile header cannot
// make us allocate wildly. Failures carry a short technical reason; the version reader turns
// any of them into the user's message.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/result.h"

namespace quillo::intake {

// Above the largest camera photos in common use (about 61 MP) with room to spare; the RGBA
// buffer of such a picture is a few hundred megabytes, beyond which we refuse.
inline constexpr std::uint64_t kMaxImagePixels = 100'000'000;

// Vector pictures can be rendered at any size; one declared larger than this (4096 × 4096) is
// rendered smaller, keeping its proportions, so a crafted size cannot cost seconds of work.
inline constexpr std::uint64_t kMaxSvgPixels = 4096 * 4096;

struct Bitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Decodes by content: the signature of the bytes picks the decoder; `mime` is consulted only
// for SVG, which has no signature.
Result<Bitmap> decodeImage(std::span<const std::uint8_t> bytes, std::string_view mime);

// "data:{mime};base64,…" of the bytes.
std::string imageDataUrl(std::span<const std::uint8_t> bytes, std::string_view mime);

}  // namespace quillo::intake
