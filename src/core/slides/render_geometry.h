// File: render_geometry.h
//
// Shape outlines as SVG path data in the shape's own box (0,0)–(w,h): the preset geometries
// decks use (rectangles, rounded rectangles, ellipses, lines and connectors, triangles,
// diamonds, parallelograms, trapezoids, pentagons and chevrons, hexagons, octagons, plus signs,
// stars, block arrows, callouts), with their adjust values; any other preset is a plain box.
// Custom geometry (custGeom) is drawn from its path list, scaled from its own coordinate space.
#pragma once

#include <pugixml.hpp>
#include <string>

namespace quillo::slides {

struct Outline {
  std::string path;
  bool open = false;  // a line or connector: stroked, never filled
};

// `geometry` is the shape's prstGeom or custGeom element (empty: a plain box).
Outline shapeOutline(const pugi::xml_node& geometry, double w, double h);

}  // namespace quillo::slides
