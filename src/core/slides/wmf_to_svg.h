// File: wmf_to_svg.h
//
// Windows Metafile (WMF) pictures drawn as SVG documents, so that a slide's metafile picture
// (often the saved preview of an embedded spreadsheet or table) can be embedded like any other
// picture and its text seen.
//
// The converter is a pure function of the bytes and is written for outside input: every record
// size is checked against the file (a size of 0 or one reaching past the end ends the walk, and
// what was drawn so far is kept), the record count, the object table, the saved-state stack and
// the output size are capped. What it draws: pens, brushes (hatched and pattern brushes as a
// plain colour) and fonts from the object table; the window origin and extent (or the placeable
// header's box) as the drawing's frame; lines, polylines, polygons, rectangles, rounded
// rectangles, ellipses, arcs, pies, chords, pattern fills of rectangles and text (with its font,
// colour, alignment, background and clip rectangle, its characters decoded from the font's
// character set). Records it does not draw (escapes, raster operations, bitmaps, palettes, clip
// regions) are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillo::slides {

// Whether the bytes start like a metafile: the placeable key, or a valid standard header.
bool looksLikeWmf(std::string_view bytes);

// The metafile as a standalone SVG document (UTF-8, everything escaped for XML), or nothing when
// it is not a metafile or has no frame to draw in (no placeable box and no window extent).
std::optional<std::string> wmfToSvg(std::string_view bytes);

}  // namespace quillo::slides
