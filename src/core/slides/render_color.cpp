/*
 * Turns DrawingML colour elements into 0–1 RGBA. colorOf reads the base colour by element kind,
 * then applyModifiers walks the element's children in order, each acting on the result of the one
 * before. Scheme colours need a ColorContext that readColorScheme has filled and applyColorMap has
 * then adjusted. readColorScheme resets the colour map, so it must run before applyColorMap.
 * hexColor writes a colour back as a lowercase hex string.
 */
#include "core/slides/render_color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/ooxml/ooxml_package.h"

namespace quillo::slides {
namespace {

// DrawingML percentages are thousandths of a percent.
constexpr double kPercent = 100000.0;

// Non-finite input such as NaN becomes 0 rather than going through the clamp.
double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// Exactly six hex digits, all of them consumed by strtol; "FF8000" gives r 1, g 128/255 ≈ 0.502, b
// 0, fully opaque.
std::optional<Color> parseHex(std::string_view hex) {
  if (hex.size() != 6) return std::nullopt;
  char* end = nullptr;
  const std::string text(hex);
  const long value = std::strtol(text.c_str(), &end, 16);
  if (end != text.c_str() + 6) return std::nullopt;
  return Color{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
               (value & 0xFF) / 255.0, 1};
}

// The sRGB transfer curve to linear light; toSrgb is its inverse, and both take and give 0–1
// channels.
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double toSrgb(double c) {
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

struct Hsl {
  double h, s, l;
};

// Hue comes out as a fraction of a turn: (1, 0.5, 0) has max 1 and min 0, so l is 0.5, s is 1 and
// h is 0.5 / 6 ≈ 0.083.
Hsl toHsl(const Color& c) {
  const double mx = std::max({c.r, c.g, c.b});
  const double mn = std::min({c.r, c.g, c.b});
  Hsl out{0, 0, (mx + mn) / 2};
  const double d = mx - mn;
  if (d <= 0) return out;
  out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == c.r)
    out.h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
  else if (mx == c.g)
    out.h = (c.b - c.r) / d + 2;
  else
    out.h = (c.r - c.g) / d + 4;
  out.h /= 6;
  return out;
}

// One channel of HSL to RGB: t is wrapped once into 0–1 and read off the piecewise ramp between p
// and q.
double hueChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

Color fromHsl(const Hsl& hsl, double alpha) {
  if (hsl.s <= 0) return Color{hsl.l, hsl.l, hsl.l, alpha};
  const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
  const double p = 2 * hsl.l - q;
  return Color{hueChannel(p, q, hsl.h + 1.0 / 3), hueChannel(p, q, hsl.h),
               hueChannel(p, q, hsl.h - 1.0 / 3), alpha};
}

Color applyModifiers(Color color, const pugi::xml_node& element) {
  // Between `gamma` and `invGamma` (as older files bracket their shades) tints and shades work
  // on the stored, gamma-encoded values.
  bool gammaEncoded = false;
  for (const auto& modifier : element.children()) {
    const std::string_view name = ooxml::localName(modifier);
    // Every modifier's val is read as a fraction, so 50000 becomes 0.5; gamma and invGamma ignore
    // it.
    const double value = modifier.attribute("val").as_double() / kPercent;
    if (name == "gamma" || name == "invGamma") {
      gammaEncoded = name == "gamma";
    } else if (name == "alpha") {
      color.a = clamp01(value);
    } else if (name == "alphaMod") {
      color.a = clamp01(color.a * value);
    } else if (name == "lumMod" || name == "lumOff" || name == "satMod" || name == "hueMod") {
      // Each luminance, saturation or hue modifier round-trips through HSL, so chained modifiers
      // compound in document order.
      Hsl hsl = toHsl(color);
      if (name == "lumMod") hsl.l = clamp01(hsl.l * value);
      if (name == "lumOff") hsl.l = clamp01(hsl.l + value);
      if (name == "satMod") hsl.s = clamp01(hsl.s * value);
      if (name == "hueMod") hsl.h = std::fmod(hsl.h * value, 1.0);
      color = fromHsl(hsl, color.a);
    } else if (name == "tint" || name == "shade") {
      // Both work on linear light: a tint mixes with white, a shade with black.
      const double t = clamp01(value);
      for (double* c : {&color.r, &color.g, &color.b}) {
        const double linear = gammaEncoded ? *c : toLinear(*c);
        // For t 0.5, a tint of a black channel gives linear 0.5, about 0.735 back in sRGB; a shade
        // of a white channel also gives linear 0.5 and so about 0.735.
        const double mixed = name == "tint" ? linear * t + (1 - t) : linear * t;
        *c = clamp01(gammaEncoded ? mixed : toSrgb(mixed));
      }
    }
  }
  return color;
}

std::optional<Color> presetColor(std::string_view name) {
  // Names outside this table give no colour, so colorIn moves on to the next child.
  static const std::map<std::string_view, std::string_view> kNames = {
      {"black", "000000"},  {"white", "FFFFFF"},  {"red", "FF0000"},  {"green", "008000"},
      {"blue", "0000FF"},   {"yellow", "FFFF00"}, {"gray", "808080"}, {"grey", "808080"},
      {"orange", "FFA500"}, {"purple", "800080"}, {"cyan", "00FFFF"}, {"magenta", "FF00FF"},
      {"ltGray", "D3D3D3"}, {"dkGray", "A9A9A9"}, {"navy", "000080"}, {"silver", "C0C0C0"}};
  const auto it = kNames.find(name);
  return it == kNames.end() ? std::nullopt : parseHex(it->second);
}

}  // namespace

std::optional<Color> colorOf(const pugi::xml_node& element, const ColorContext& context) {
  const std::string_view name = ooxml::localName(element);
  std::optional<Color> base;
  if (name == "srgbClr") {
    base = parseHex(element.attribute("val").value());
  } else if (name == "schemeClr") {
    std::string key = element.attribute("val").value();
    // phClr takes the theme style's reference colour. Other keys go through the colour map once
    // (bg1 → lt1) before the scheme lookup, so a key missing from the scheme answers nothing.
    if (key == "phClr") {
      base = context.placeholder;
    } else {
      if (auto mapped = context.mapping.find(key); mapped != context.mapping.end())
        key = mapped->second;
      if (auto it = context.scheme.find(key); it != context.scheme.end()) base = it->second;
    }
  } else if (name == "sysClr") {
    // Without a readable lastClr, the value window falls back to white and every other value to
    // black.
    base = parseHex(element.attribute("lastClr").value());
    if (!base)
      base = std::string_view(element.attribute("val").value()) == "window" ? Color{1, 1, 1, 1}
                                                                            : Color{0, 0, 0, 1};
  } else if (name == "prstClr") {
    base = presetColor(element.attribute("val").value());
  } else if (name == "scrgbClr") {
    // scRGB components are linear percentages, so each one is converted to sRGB here.
    base = Color{clamp01(toSrgb(element.attribute("r").as_double() / kPercent)),
                 clamp01(toSrgb(element.attribute("g").as_double() / kPercent)),
                 clamp01(toSrgb(element.attribute("b").as_double() / kPercent)), 1};
  } else if (name == "hslClr") {
    // hue is in 60000ths of a degree, so dividing by 21600000 (360 × 60000) gives a fraction of a
    // turn.
    base = fromHsl({element.attribute("hue").as_double() / 21600000.0,
                    clamp01(element.attribute("sat").as_double() / kPercent),
                    clamp01(element.attribute("lum").as_double() / kPercent)},
                   1);
  }
  if (!base) return std::nullopt;
  return applyModifiers(*base, element);
}

std::optional<Color> colorIn(const pugi::xml_node& parent, const ColorContext& context) {
  for (const auto& element : parent.children()) {
    if (element.type() != pugi::node_element) continue;
    if (auto color = colorOf(element, context)) return color;
  }
  return std::nullopt;
}

std::string hexColor(const Color& color) {
  // Eight bytes hold "#", six hex digits and the terminator; each channel is clamped and rounded,
  // so 0.5 becomes 128, written as 80.
  char buffer[8];
  const auto byte = [](double c) { return static_cast<int>(std::lround(clamp01(c) * 255)); };
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", byte(color.r), byte(color.g),
                byte(color.b));
  return buffer;
}

void readColorScheme(const pugi::xml_node& themeRoot, ColorContext& context) {
  // The map is reset to these defaults first, so any colour map applied earlier is discarded.
  context.mapping = {{"bg1", "lt1"}, {"tx1", "dk1"}, {"bg2", "lt2"}, {"tx2", "dk2"}};
  pugi::xml_node elements;
  for (const auto& node : themeRoot.children()) {
    if (ooxml::localName(node) != "themeElements") continue;
    for (const auto& scheme : node.children()) {
      if (ooxml::localName(scheme) == "clrScheme") elements = scheme;
    }
  }
  // Each scheme entry (dk1, accent1, …) keeps the first readable colour among its children, under
  // its local name. Without a clrScheme nothing is added and existing scheme entries stay.
  for (const auto& entry : elements.children()) {
    if (auto color = colorIn(entry, context))
      context.scheme[std::string(ooxml::localName(entry))] = *color;
  }
}

void applyColorMap(const pugi::xml_node& colorMap, ColorContext& context) {
  for (const auto& attribute : colorMap.attributes()) {
    // Each attribute overrides one key; keys it does not name keep their default mapping.
    context.mapping[attribute.name()] = attribute.value();
  }
}

}  // namespace quillo::slides
