// File: text_likeness.h
//
// Whether a picture looks like it holds text, judged from its pixels alone: enough contrast,
// few colourful pixels, a light background (or a dark one for a wide inline strip), and, in
// some band of inked rows, a group of at least two ink runs that is wider than tall and not
// solid — or, for a picture that may be one glyph, a single compact run. A frame drawn around
// the picture (ink lines on all four sides) is trimmed off first.
#pragma once

#include <optional>
#include <string>

#include "core/pdf/page_render.h"

namespace quillo::pdf {

inline constexpr const char* kSingleInline = "inline";
inline constexpr const char* kSingleIsolated = "isolated";

struct TextLikeness {
  PixelRect box;       // inside the bitmap: the whole of it, or inside its frame
  std::string single;  // "inline" or "isolated" when it is one glyph, else empty
};

std::optional<TextLikeness> looksLikeText(const Bitmap& bitmap, bool inlineWithText);

}  // namespace quillo::pdf
