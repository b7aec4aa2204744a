// File: display_picture.h
//
// What the page shows of a picture version. The page draws pictures no larger than a few
// hundred pixels across (the curtain frame is at most 780 px wide, a side of the split view at
// most 70 % of the window height), so a photo of tens of megapixels is shown from a smaller
// copy made from the pixels already decoded for the comparison: the web view then fetches,
// decodes and scales a fraction of the data. Smaller pictures, and drawings (SVG), are shown
// from their own file. The copy keeps the file's colour profile, so it looks as the file does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/intake/image_decode.h"

namespace quillo::intake {

// The longest side of the copy: twice the widest picture frame, for a display at 2×.
inline constexpr std::uint32_t kDisplayEdge = 2560;

struct DisplayPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;
  std::string contentType;  // image/jpeg for opaque pictures, image/png with transparency
};

// The smaller copy of `picture` (decoded from `file`, of type `mime`), or nothing when the
// file itself should be shown: it is small enough, a drawing, or the copy could not be made.
std::optional<DisplayPicture> displayPicture(const Bitmap& picture,
                                             std::span<const std::uint8_t> file,
                                             std::string_view mime);

// The ICC colour profile a JPEG, PNG or WebP file carries; empty when it has none (or another
// format). Damaged profile data counts as none.
std::vector<std::uint8_t> colourProfile(std::span<const std::uint8_t> file, std::string_view mime);

// `picture` scaled down to `width` × `height` (each at most the picture's own) by averaging
// the source area under every target pixel; colours are weighted by their opacity, so a
// transparent pixel's colour does not bleed into its neighbours.
Bitmap scaleDown(const Bitmap& picture, std::uint32_t width, std::uint32_t height);

}  // namespace quillo::intake
