// File: image_encode.h
//
// Pictures the core makes (difference pictures, rendered pages) written as PNG for the web
// view, which shows them from the app's scheme. Fails only when libpng does (out of memory).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/util/result.h"

namespace quillo::intake {

// 8-bit straight RGBA, rows top to bottom, width × height × 4 bytes. Favours speed over size:
// the picture is shown once and never stored.
Result<std::vector<std::uint8_t>> encodePng(std::uint32_t width, std::uint32_t height,
                                            std::span<const std::uint8_t> rgba);

}  // namespace quillo::intake
