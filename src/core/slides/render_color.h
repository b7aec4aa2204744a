// File: render_color.h
//
// DrawingML colours as drawn: sRGB, scheme colours through the master's colour map and the
// theme, system and preset colours, with the modifiers decks use (lumMod/lumOff, tint/shade,
// satMod, alpha). Components are 0–1; a colour element that cannot be read answers nothing.
#pragma once

#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace quillo::slides {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
};

struct ColorContext {
  std::map<std::string, Color> scheme;         // dk1, lt1, …, accent1–6, hlink, folHlink
  std::map<std::string, std::string> mapping;  // bg1 → lt1, tx1 → dk1, … (master's clrMap)
  std::optional<Color> placeholder;            // phClr, inside a theme style's fill
};

// The colour of a colour element (srgbClr, schemeClr, …).
std::optional<Color> colorOf(const pugi::xml_node& element, const ColorContext& context);
// The colour of the first colour element among `parent`'s children (a solidFill, a gs, …).
std::optional<Color> colorIn(const pugi::xml_node& parent, const ColorContext& context);

// "#rrggbb".
std::string hexColor(const Color& color);

// The theme's colour scheme read into `context`, and a colour map (clrMap, or an override's
// overrideClrMapping) applied over the default one.
void readColorScheme(const pugi::xml_node& themeRoot, ColorContext& context);
void applyColorMap(const pugi::xml_node& colorMap, ColorContext& context);

}  // namespace quillo::slides
