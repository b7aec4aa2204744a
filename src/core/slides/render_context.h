// File: render_context.h
//
// What the stages of drawing one slide share: the deck, the slide's part chain, its colours and
// theme fonts, the SVG being written and the work budget that keeps a hostile slide bounded.
// Internal to the renderer (render_*.cpp).
#pragma once

#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/slides/presentation_model.h"
#include "core/slides/render_color.h"
#include "core/slides/svg_writer.h"

namespace quillo::slides {

// Work one slide may cost, whatever its package holds: the counts of real slides stay far
// below these (a busy slide has a few hundred shapes and a few thousand characters).
inline constexpr std::size_t kMaxShapesPerSlide = 20000;
inline constexpr std::size_t kMaxTextBytesPerSlide = 1u << 20;
inline constexpr std::size_t kMaxTableCells = 10000;
inline constexpr int kMaxDrawnGroupDepth = 32;
// Picture bytes embedded into one drawing (as data URIs); later pictures are left out.
inline constexpr std::size_t kMaxPictureBytesPerSlide = 96u << 20;

struct ThemeFonts {
  std::string majorLatin, majorEastAsian, minorLatin, minorEastAsian;
};

// A shape's box on the slide, in pixels, with its rotation (degrees, clockwise) and flips.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double rotation = 0;
  bool flipH = false, flipV = false;
};

// Maps a shape tree's coordinates (EMU, or a group's child space) to slide pixels.
struct Frame {
  double ox = 0, oy = 0;
  double sx = 1 / kEmuPerPixel, sy = 1 / kEmuPerPixel;
};

struct RenderContext {
  const PresentationModel& model;
  const SlideChain& chain;
  ColorContext colors;
  ThemeFonts fonts;
  pugi::xml_node formatScheme;  // the theme's fmtScheme
  SvgWriter svg;
  const Part* part = nullptr;  // the part whose shapes are being drawn (its relationships)
  std::size_t shapes = 0;
  std::size_t textBytes = 0;
  std::size_t pictureBytes = 0;
  // Elements the renderer puts together (merged lines, table cell styles) live here while the
  // slide is drawn.
  std::unique_ptr<pugi::xml_document> scratch = std::make_unique<pugi::xml_document>();

  // A theme font reference ("+mn-lt", "+mj-ea", …) resolved; other names unchanged.
  std::string fontName(const std::string& name) const;
};

// The text styles and body properties a shape's text inherits, lowest priority first.
struct TextInheritance {
  std::vector<pugi::xml_node> listStyles;      // txStyles entry / defaultTextStyle, then lstStyles
  std::vector<pugi::xml_node> bodyProperties;  // bodyPr elements, master's first
  pugi::xml_node fontReference;                // the shape style's fontRef, if any
};

// Whether a `vert` value turns the text a quarter (laid out along the box's height).
bool isVerticalText(std::string_view vert);
// Draws a text body into `box` (the shape's box, pixels); nothing for an empty body.
void drawTextBody(RenderContext& context, const pugi::xml_node& textBody,
                  const TextInheritance& inheritance, const Box& box);
// The height the text of a body needs laid out in `width` pixels (table rows grow to it).
double textBodyHeight(RenderContext& context, const pugi::xml_node& textBody,
                      const TextInheritance& inheritance, double width);

// Fills and strokes, written as SVG attributes (` fill="…" fill-opacity="…"`).
std::string fillAttributes(RenderContext& context, const pugi::xml_node& fill, const Box& box);
std::string strokeAttributes(RenderContext& context, const pugi::xml_node& line);
// The shape's own fill element among its spPr's children (noFill, solidFill, gradFill, …).
pugi::xml_node fillElement(const pugi::xml_node& properties);
// A theme format-scheme style (fill, line or background list) by a style reference's index,
// with the reference's colour as phClr.
pugi::xml_node themeStyle(const RenderContext& context, const char* list, int index);

// A picture element (`<image>`) for a blip, cropped by `sourceRect` and clipped to `box`.
void drawPicture(RenderContext& context, const pugi::xml_node& blip,
                 const pugi::xml_node& sourceRect, const Box& box);
// The same for a picture part named directly (`blip` only brings its effects, and may be empty),
// clipped to `outline` (a path in the box's own space, from its top left) when one is given.
void drawPicturePart(RenderContext& context, const std::string& partName,
                     const pugi::xml_node& blip, const pugi::xml_node& sourceRect, const Box& box,
                     const std::string& outline = {});

// A table graphic frame's table drawn in `box`.
void drawTable(RenderContext& context, const pugi::xml_node& table, const Box& box);

// `transform="…"` for a box's rotation and (when `withFlips`) flips; empty when none.
std::string boxTransform(const Box& box, bool withFlips);

}  // namespace quillo::slides
