// Paint of shapes: solid and gradient fills, picture fills, lines with dashes and arrow ends,
// pictures cropped by their source rectangle, and box transforms (rotation, flips).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "core/ooxml/ooxml_package.h"
#include "core/slides/render_context.h"
#include "core/slides/wmf_to_svg.h"
#include "core/util/base64.h"

namespace quillo::slides {
namespace {

constexpr double kPercent = 100000.0;

// The type of a picture a viewer of the drawing can show, by its signature; nothing for
// metafiles (converted by the caller) and anything else.
std::optional<std::string> pictureType(std::string_view bytes) {
  // Each test compares the leading bytes with a fixed signature; starts_with on a buffer shorter
  // than the signature simply fails, so truncated data yields nothing.
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (bytes.starts_with("\xff\xd8\xff")) return "image/jpeg";
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "image/gif";
  // The length test comes first so that substr(8, 4) is only taken once the offset and its four
  // bytes exist in the buffer.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
    return "image/webp";
  return std::nullopt;
}

// The result starts with a space so it can be appended straight after an element name or another
// attribute; an opacity attribute is added only below full alpha, so alpha 0.5 on "fill" also
// writes fill-opacity="0.5".
std::string paintOf(const Color& color, const char* attribute) {
  std::string out = std::string(" ") + attribute + "=\"" + hexColor(color) + "\"";
  if (color.a < 1) out += std::string(" ") + attribute + "-opacity=\"" + svgNumber(color.a) + "\"";
  return out;
}

// A gradient definition; answers its id.
std::string gradient(RenderContext& context, const pugi::xml_node& gradFill) {
  // Stops whose colour cannot be read are dropped, and each position becomes a fraction clamped to
  // 0..1, so a pos of 120000 becomes offset 1.
  std::vector<std::pair<double, Color>> stops;
  for (const auto& stop : ooxml::firstChild(gradFill, "gsLst").children()) {
    if (ooxml::localName(stop) != "gs") continue;
    if (auto color = colorIn(stop, context.colors))
      stops.emplace_back(std::clamp(stop.attribute("pos").as_double() / kPercent, 0.0, 1.0),
                         *color);
  }
  // With no usable stop no definition is written, and the empty id makes fillAttributes fall back
  // to no fill.
  if (stops.empty()) return {};
  // Stops are sorted by position because SVG requires rising offsets, while the source list may be
  // in any order.
  std::sort(stops.begin(), stops.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string id = context.svg.nextId();
  std::string& defs = context.svg.defs();
  const auto path = ooxml::firstChild(gradFill, "path");
  if (path) {
    // Any path element, whatever its kind, gives the same centred radial gradient in the shape's
    // bounding-box units.
    defs += "<radialGradient id=\"" + id + "\" cx=\"0.5\" cy=\"0.5\" r=\"0.7\">";
  } else {
    // The angle attribute divided by 60000 gives degrees, then radians; a missing lin or ang reads
    // as 0, a left-to-right gradient. For example, ang 5400000 gives 90 degrees, so dx 0 and dy
    // 0.5, and the line runs from (0.5, 0) to (0.5, 1), top to bottom.
    const double angle = ooxml::firstChild(gradFill, "lin").attribute("ang").as_double() / 60000.0 *
                         std::numbers::pi / 180;
    // The end points sit half a unit either side of the box centre along the angle, in the
    // gradient's default bounding-box units.
    const double dx = std::cos(angle) / 2, dy = std::sin(angle) / 2;
    defs += "<linearGradient id=\"" + id + "\" x1=\"" + svgNumber(0.5 - dx) + "\" y1=\"" +
            svgNumber(0.5 - dy) + "\" x2=\"" + svgNumber(0.5 + dx) + "\" y2=\"" +
            svgNumber(0.5 + dy) + "\">";
  }
  // A radial fill runs from its centre outwards: its stops read from the edge, and SVG wants
  // them in rising offsets.
  if (path) {
    // Reversing the sorted list and mirroring each offset keeps the offsets rising: stops at 0 and
    // 0.3 become 0.7 and 1, in swapped order.
    std::reverse(stops.begin(), stops.end());
    for (auto& stop : stops) stop.first = 1 - stop.first;
  }
  for (const auto& [position, color] : stops) {
    // As in paintOf, stop-opacity is written only when the colour is not fully opaque.
    defs += "<stop offset=\"" + svgNumber(position) + "\" stop-color=\"" + hexColor(color) + "\"";
    if (color.a < 1) defs += " stop-opacity=\"" + svgNumber(color.a) + "\"";
    defs += "/>";
  }
  defs += path ? "</radialGradient>" : "</linearGradient>";
  return id;
}

// Dash lengths in line widths, for each preset dash.
std::string dashArray(std::string_view preset, double width) {
  // Each list alternates dash and gap lengths in line widths; a preset not listed here, solid
  // included, yields an empty string, which the caller takes as no dash array.
  static const std::map<std::string_view, std::vector<double>> kDashes = {
      {"dash", {4, 3}},
      {"sysDash", {3, 1}},
      {"dot", {1, 1}},
      {"sysDot", {1, 1}},
      {"dashDot", {4, 3, 1, 3}},
      {"lgDash", {8, 3}},
      {"lgDashDot", {8, 3, 1, 3}},
      {"lgDashDotDot", {8, 3, 1, 3, 1, 3}},
      {"sysDashDot", {3, 1, 1, 1}},
      {"sysDashDotDot", {3, 1, 1, 1, 1, 1}}};
  const auto it = kDashes.find(preset);
  if (it == kDashes.end()) return {};
  std::string out;
  for (double length : it->second) {
    if (!out.empty()) out += ' ';
    // Widths under 1 count as 1 so dashes stay visible on hairlines; "dash" on a 2-pixel line
    // gives "8 6", on a 0.5-pixel line "4 3".
    out += svgNumber(length * std::max(width, 1.0));
  }
  return out;
}

// Any value other than "sm" or "lg", a missing attribute included, gives the middle size 3.
double endSize(std::string_view size) {
  if (size == "sm") return 2;
  if (size == "lg") return 5;
  return 3;
}

// An arrow end as a marker in the line's colour; answers its id, or nothing for "none".
std::string arrowMarker(RenderContext& context, const pugi::xml_node& end, const Color& color,
                        double lineWidth, bool atStart) {
  const std::string_view type = end.attribute("type").value();
  // An absent end element and a type of "none" both draw no marker, so no definition is added for
  // them.
  if (!end || type.empty() || type == "none") return {};
  // Ends grow with the line, but stay visible on the thinnest lines.
  const double unit = std::max(lineWidth, 2.5);
  // For example a 1-pixel line uses the unit 2.5, so a "lg" length with the default width gives a
  // marker 12.5 long and 7.5 wide.
  const double length = endSize(end.attribute("len").value()) * unit;
  const double width = endSize(end.attribute("w").value()) * unit;
  std::string id = context.svg.nextId();
  std::string shape;
  // Every end is drawn in a 10 by 10 viewBox that preserveAspectRatio="none" stretches to length
  // by width; the open arrow is a stroked path carrying its own colour, the others take the
  // marker's fill.
  if (type == "oval") {
    shape = "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"5\"/>";
  } else if (type == "diamond") {
    shape = "<path d=\"M0 5L5 0L10 5L5 10Z\"/>";
  } else if (type == "arrow") {
    shape = atStart ? "<path d=\"M10 0L0 5L10 10\" fill=\"none\" stroke-width=\"1.5\" stroke=\"" +
                          hexColor(color) + "\"/>"
                    : "<path d=\"M0 0L10 5L0 10\" fill=\"none\" stroke-width=\"1.5\" stroke=\"" +
                          hexColor(color) + "\"/>";
  } else {  // triangle, stealth
    // The tip lies at x 0 for a start marker and x 10 for an end marker, and refX below names that
    // same side, so the tip lands on the line's end point while orient="auto" turns it along the
    // line.
    shape = atStart ? "<path d=\"M10 0L0 5L10 10Z\"/>" : "<path d=\"M0 0L10 5L0 10Z\"/>";
  }
  // userSpaceOnUse keeps the marker from being scaled again by the stroke width, since the width
  // is already in length and width.
  context.svg.defs() += "<marker id=\"" + id +
                        "\" viewBox=\"0 0 10 10\" markerUnits=\"userSpaceOnUse\" markerWidth=\"" +
                        svgNumber(length) + "\" markerHeight=\"" + svgNumber(width) + "\" refX=\"" +
                        (atStart ? "0" : "10") +
                        "\" refY=\"5\" orient=\"auto\" preserveAspectRatio=\"none\" fill=\"" +
                        hexColor(color) + "\">" + shape + "</marker>";
  return id;
}

}  // namespace

std::string RenderContext::fontName(const std::string& name) const {
  // Theme font references resolve through the theme's faces; any other name starting with "+"
  // falls back to the minor Latin face, and every other name is returned unchanged.
  if (name == "+mn-lt") return fonts.minorLatin;
  if (name == "+mj-lt") return fonts.majorLatin;
  if (name == "+mn-ea") return fonts.minorEastAsian;
  if (name == "+mj-ea") return fonts.majorEastAsian;
  if (name.starts_with("+")) return fonts.minorLatin;
  return name;
}

pugi::xml_node fillElement(const pugi::xml_node& properties) {
  // The first child naming a fill kind, in document order, decides; an empty result means this
  // properties element gives no fill.
  for (const auto& element : properties.children()) {
    const std::string_view name = ooxml::localName(element);
    if (name == "noFill" || name == "solidFill" || name == "gradFill" || name == "blipFill" ||
        name == "pattFill" || name == "grpFill")
      return element;
  }
  return {};
}

// The index counts element children only, from 1, so comments or text between styles do not shift
// it; 0, negatives and indexes past the end give an empty node.
pugi::xml_node themeStyle(const RenderContext& context, const char* list, int index) {
  int i = 1;
  for (const auto& style : ooxml::firstChild(context.formatScheme, list).children()) {
    if (style.type() != pugi::node_element) continue;
    if (i++ == index) return style;
  }
  return {};
}

std::string fillAttributes(RenderContext& context, const pugi::xml_node& fill, const Box& box) {
  // An empty node, noFill, grpFill, blipFill, an unknown kind and a solid or pattern fill without
  // a readable colour all end at fill="none".
  const std::string_view name = fill ? ooxml::localName(fill) : "noFill";
  if (name == "solidFill") {
    if (auto color = colorIn(fill, context.colors)) return paintOf(*color, "fill");
  } else if (name == "gradFill") {
    if (auto id = gradient(context, fill); !id.empty()) return " fill=\"url(#" + id + ")\"";
  } else if (name == "pattFill") {
    // A pattern is shown as its foreground colour.
    if (auto color = colorIn(ooxml::firstChild(fill, "fgClr"), context.colors))
      return paintOf(*color, "fill");
  } else if (name == "blipFill") {
    // A picture fill is drawn by the caller as a picture clipped to the outline; the outline
    // itself stays unfilled.
    (void)box;
  }
  return " fill=\"none\"";
}

std::string strokeAttributes(RenderContext& context, const pugi::xml_node& line) {
  if (!line) return " stroke=\"none\"";
  // Only a solid fill or the first stop of a gradient colours the line; any other fill kind, or
  // none, gives no stroke at all.
  const pugi::xml_node fill = fillElement(line);
  std::optional<Color> color;
  if (fill && ooxml::localName(fill) == "solidFill") color = colorIn(fill, context.colors);
  if (fill && ooxml::localName(fill) == "gradFill") {
    if (auto stops = ooxml::firstChild(fill, "gsLst"))
      color = colorIn(ooxml::firstChild(stops, "gs"), context.colors);
  }
  if (!color) return " stroke=\"none\"";
  // A width of 0 is the thinnest line the device draws.
  const double width = std::clamp(line.attribute("w").as_double(9525) / kEmuPerPixel, 0.0, 500.0);
  std::string out = paintOf(*color, "stroke");
  // The drawn width has a floor of 0.75 so zero-width lines stay visible, while dashes and ends
  // are sized from the unfloored width with their own minimums.
  out += " stroke-width=\"" + svgNumber(std::max(width, 0.75)) + "\"";
  const std::string_view cap = line.attribute("cap").value();
  if (cap == "rnd")
    out += " stroke-linecap=\"round\"";
  else if (cap == "sq")
    out += " stroke-linecap=\"square\"";
  if (ooxml::firstChild(line, "round")) out += " stroke-linejoin=\"round\"";
  if (auto dash = ooxml::firstChild(line, "prstDash")) {
    const std::string pattern = dashArray(dash.attribute("val").value(), width);
    if (!pattern.empty()) out += " stroke-dasharray=\"" + pattern + "\"";
  }
  // Head end goes on the path's start and tail end on its end; each makes its own marker
  // definition in the line's colour.
  if (auto id = arrowMarker(context, ooxml::firstChild(line, "headEnd"), *color, width, true);
      !id.empty())
    out += " marker-start=\"url(#" + id + ")\"";
  if (auto id = arrowMarker(context, ooxml::firstChild(line, "tailEnd"), *color, width, false);
      !id.empty())
    out += " marker-end=\"url(#" + id + ")\"";
  return out;
}

// Rotation and flips both pivot on the box centre in slide coordinates; the flip is listed after
// the rotation, so it acts first. For example a box at (10, 20) sized 100 by 50 turns about (60,
// 45).
std::string boxTransform(const Box& box, bool withFlips) {
  std::string out;
  const double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  if (box.rotation != 0)
    out += "rotate(" + svgNumber(box.rotation) + " " + svgNumber(cx) + " " + svgNumber(cy) + ")";
  if (withFlips && (box.flipH || box.flipV)) {
    if (!out.empty()) out += ' ';
    out += "translate(" + svgNumber(cx) + " " + svgNumber(cy) + ") scale(" +
           (box.flipH ? "-1" : "1") + " " + (box.flipV ? "-1" : "1") + ") translate(" +
           svgNumber(-cx) + " " + svgNumber(-cy) + ")";
  }
  // An empty string when there is nothing to do lets callers test for it; otherwise the attribute
  // ends with its closing quote, which drawOutline relies on when inserting its move.
  return out.empty() ? out : " transform=\"" + out + "\"";
}

void drawPicture(RenderContext& context, const pugi::xml_node& blip,
                 const pugi::xml_node& sourceRect, const Box& box) {
  // The embed id is resolved against context.part, so callers drawing from another part must set
  // that part first, as drawBackground does.
  if (!blip || context.part == nullptr) return;
  drawPicturePart(context, context.part->target(ooxml::prefixedAttribute(blip, "embed").value()),
                  blip, sourceRect, box);
}

void drawPicturePart(RenderContext& context, const std::string& partName,
                     const pugi::xml_node& blip, const pugi::xml_node& sourceRect, const Box& box,
                     const std::string& outline) {
  // An unresolved name or a box without area draws nothing and uses none of the picture budget.
  if (partName.empty() || box.w <= 0 || box.h <= 0) return;
  auto bytes = context.model.partBytes(partName);
  if (bytes == nullptr) return;
  std::string_view data(*bytes);
  auto mime = pictureType(data);
  // Metafiles no viewer shows are drawn as SVG of our own; one that cannot be is left out.
  std::optional<std::string> converted;
  // converted is declared in this scope so that data, which then views its text, stays valid until
  // the image is written.
  if (!mime && looksLikeWmf(data)) {
    converted = wmfToSvg(data);
    if (!converted) return;
    mime = "image/svg+xml";
    data = *converted;
  }
  if (!mime) return;
  // The running total only grows when a picture is drawn, so one picture over the limit is skipped
  // while a later smaller one can still fit.
  if (context.pictureBytes + data.size() > kMaxPictureBytesPerSlide) return;
  context.pictureBytes += data.size();

  // srcRect crops by fractions of the picture (negative values pad it).
  const auto fraction = [&](const char* side) {
    // Each side is clamped to -10..0.99 so a crop can never remove the whole picture from one
    // side.
    return std::clamp(sourceRect.attribute(side).as_double() / kPercent, -10.0, 0.99);
  };
  const double l = fraction("l"), t = fraction("t"), r = fraction("r"), b = fraction("b");
  // The 0.01 floor keeps the division finite when opposite crops overlap, such as 0.6 on both left
  // and right.
  const double keepW = std::max(0.01, 1 - l - r), keepH = std::max(0.01, 1 - t - b);
  const double w = box.w / keepW, h = box.h / keepH;
  // The image is scaled so the kept part fills the box; with l and r of 0.25 on a 100-wide box,
  // keepW is 0.5, the image is 200 wide and starts 50 left of the box, so only its middle half
  // shows through the clip.
  const double x = box.x - l * w, y = box.y - t * h;

  std::string& out = context.svg.body();
  const std::string clip = context.svg.nextId();
  // Without an outline the clip is the box; an outline is given in the box's own space, so it is
  // moved to the box position.
  if (outline.empty()) {
    context.svg.defs() += "<clipPath id=\"" + clip + "\"><rect x=\"" + svgNumber(box.x) +
                          "\" y=\"" + svgNumber(box.y) + "\" width=\"" + svgNumber(box.w) +
                          "\" height=\"" + svgNumber(box.h) + "\"/></clipPath>";
  } else {
    context.svg.defs() += "<clipPath id=\"" + clip + "\"><path d=\"" + outline +
                          "\" transform=\"translate(" + svgNumber(box.x) + " " + svgNumber(box.y) +
                          ")\"/></clipPath>";
  }
  // The clip sits on the group that carries rotation and flips, so clip and image turn and flip
  // together.
  out += "<g clip-path=\"url(#" + clip + ")\"" + boxTransform(box, true) + "><image x=\"" +
         svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" width=\"" + svgNumber(w) + "\" height=\"" +
         svgNumber(h) + "\" preserveAspectRatio=\"none\" xlink:href=\"data:" + *mime + ";base64,";
  // The bytes are embedded as a data URI, so the drawing needs no other files; a converted
  // metafile is embedded as its SVG text.
  out += base64Encode(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  out += "\"";
  // Only alphaModFix effects are read; a missing amt counts as full opacity.
  for (const auto& effect : blip.children()) {
    if (ooxml::localName(effect) == "alphaModFix")
      out +=
          " opacity=\"" + svgNumber(effect.attribute("amt").as_double(kPercent) / kPercent) + "\"";
  }
  out += "/></g>";
}

}  // namespace quillo::slides
