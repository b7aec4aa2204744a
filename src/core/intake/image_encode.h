// File: image_encode.h
//
// Pictures the core makes (difference pictures, rendered pages, smaller copies of photos)
// written as PNG or JPEG for the web view, which shows them from the app's scheme. Fails only
// when the library does (out of memory).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/util/result.h"

namespace quillo::intake {

// 8-bit straight RGBA, rows top to bottom, width × height × 4 bytes. Favours speed over size:
// the picture is shown once and never stored. `iccProfile`, when given, is written with it.
Result<std::vector<std::uint8_t>> encodePng(std::uint32_t width, std::uint32_t height,
                                            std::span<const std::uint8_t> rgba,
                                            std::span<const std::uint8_t> iccProfile = {});

// The same pixels as a JPEG of `quality` (1–100) without chroma subsampling; alpha is dropped.
Result<std::vector<std::uint8_t>> encodeJpeg(std::uint32_t width, std::uint32_t height,
                                             std::span<const std::uint8_t> rgba, int quality,
                                             std::span<const std::uint8_t> iccProfile = {});

}  // namespace quillo::intake
