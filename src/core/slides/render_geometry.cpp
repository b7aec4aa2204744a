/*
 * Builds an SVG path string for a shape's geometry, in the shape's own pixel space measured from
 * its top left. shapeOutline tries a custGeom's path list first and falls back to a preset chosen
 * by name and shaped by its adjust values. Unknown presets and a missing geometry give the plain
 * rectangle. Connector presets, and custom paths with no close command, set the open flag so the
 * caller knows the outline encloses no area.
 */
#include "core/slides/render_geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string_view>
#include <vector>

#include "core/ooxml/ooxml_package.h"
#include "core/slides/svg_writer.h"

namespace quillo::slides {
namespace {

// Adjust values are fractions of 100000 (of the shorter side, or of the side they name).
constexpr double kAdjust = 100000.0;
// A custom path with more points than this is a crafted one; the rest is left out.
constexpr std::size_t kMaxPathCommands = 20000;

// Appends SVG commands to d; polygon moves to its first point, draws lines to the rest and closes.
struct Path {
  std::string d;
  void move(double x, double y) { d += "M" + svgNumber(x) + " " + svgNumber(y); }
  void line(double x, double y) { d += "L" + svgNumber(x) + " " + svgNumber(y); }
  void close() { d += "Z"; }
  void polygon(std::initializer_list<std::pair<double, double>> points) {
    bool first = true;
    for (const auto& [x, y] : points) {
      if (first)
        move(x, y);
      else
        line(x, y);
      first = false;
    }
    close();
  }
};

// Only avLst guides whose formula is a literal "val N" count. N stays in 100000ths, and a later
// guide with the same name overrides an earlier one.
std::map<std::string, double> adjustValues(const pugi::xml_node& geometry) {
  std::map<std::string, double> out;
  for (const auto& list : geometry.children()) {
    if (ooxml::localName(list) != "avLst") continue;
    for (const auto& guide : list.children()) {
      const std::string_view formula = guide.attribute("fmla").value();
      if (formula.starts_with("val ")) {
        out[guide.attribute("name").value()] = std::atof(std::string(formula.substr(4)).c_str());
      }
    }
  }
  return out;
}

double adj(const std::map<std::string, double>& values, const char* name, double fallback) {
  const auto it = values.find(name);
  return it == values.end() ? fallback : it->second;
}

// r is clamped to half the shorter side, so the corner arcs meet at most in the middle of a side;
// each arc uses sweep flag 1, going corner by corner from the top edge.
std::string roundRect(double w, double h, double r) {
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  Path p;
  p.move(r, 0);
  p.line(w - r, 0);
  p.d += "A" + svgNumber(r) + " " + svgNumber(r) + " 0 0 1 " + svgNumber(w) + " " + svgNumber(r);
  p.line(w, h - r);
  p.d +=
      "A" + svgNumber(r) + " " + svgNumber(r) + " 0 0 1 " + svgNumber(w - r) + " " + svgNumber(h);
  p.line(r, h);
  p.d += "A" + svgNumber(r) + " " + svgNumber(r) + " 0 0 1 0 " + svgNumber(h - r);
  p.line(0, r);
  p.d += "A" + svgNumber(r) + " " + svgNumber(r) + " 0 0 1 " + svgNumber(r) + " 0";
  p.close();
  return p.d;
}

// Two half-ellipse arcs, from the left middle to the right middle and back, because a single SVG
// arc cannot start and end at the same point.
std::string ellipse(double w, double h) {
  const double rx = w / 2, ry = h / 2;
  return "M0 " + svgNumber(ry) + "A" + svgNumber(rx) + " " + svgNumber(ry) + " 0 1 1 " +
         svgNumber(w) + " " + svgNumber(ry) + "A" + svgNumber(rx) + " " + svgNumber(ry) +
         " 0 1 1 0 " + svgNumber(ry) + "Z";
}

// A callout's box or ellipse with a wedge to the tip at (cx + dx·w, cy + dy·h).
std::string callout(std::string body, double w, double h, double dx, double dy) {
  // With the default adjusts −0.20833 and 0.625, a 100 px square puts the tip at (29.2, 112.5).
  // Since |dx·h| 20.8 is not above |dy·w| 62.5, the wedge sits on the bottom edge as a separate
  // subpath after the body.
  const double tx = w / 2 + dx * w, ty = h / 2 + dy * h;
  // The wedge's base sits on the edge nearest the tip, a sixth of that side wide.
  Path p;
  const bool horizontal = std::abs(dx * h) > std::abs(dy * w);
  if (horizontal) {
    const double ex = dx < 0 ? 0 : w;
    p.polygon({{ex, h / 2 - h / 12}, {tx, ty}, {ex, h / 2 + h / 12}});
  } else {
    const double ey = dy < 0 ? 0 : h;
    p.polygon({{w / 2 - w / 12, ey}, {tx, ty}, {w / 2 + w / 12, ey}});
  }
  body += p.d;
  return body;
}

// There are 2·points vertices, alternating between the outer radius and `inner` times it, starting
// straight up and stepping π/points; star5 has ten vertices 36° apart.
std::string star(double w, double h, int points, double inner) {
  Path p;
  for (int i = 0; i < points * 2; ++i) {
    const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / points;
    const double radius = i % 2 == 0 ? 1.0 : inner;
    const double x = w / 2 + std::cos(angle) * radius * w / 2;
    const double y = h / 2 + std::sin(angle) * radius * h / 2;
    if (i == 0)
      p.move(x, y);
    else
      p.line(x, y);
  }
  p.close();
  return p.d;
}

std::string presetPath(std::string_view prst, double w, double h,
                       const std::map<std::string, double>& a, bool& open) {
  // ss is the shorter side, which most size adjusts below scale against.
  const double ss = std::min(w, h);
  Path p;
  if (prst == "line" || prst == "straightConnector1" || prst == "curvedConnector3" ||
      prst == "curvedConnector2") {
    // All these connectors become one straight diagonal from the top left to the bottom right.
    open = true;
    p.move(0, 0);
    p.line(w, h);
    return p.d;
  }
  if (prst == "bentConnector2") {
    open = true;
    p.move(0, 0);
    p.line(w, 0);
    p.line(w, h);
    return p.d;
  }
  if (prst == "bentConnector3" || prst == "bentConnector4") {
    open = true;
    // adj1 places the vertical run as a fraction of the width; the default 50000 puts it at the
    // middle.
    const double x = w * adj(a, "adj1", 50000) / kAdjust;
    p.move(0, 0);
    p.line(x, 0);
    p.line(x, h);
    p.line(w, h);
    return p.d;
  }
  if (prst == "roundRect" || prst == "flowChartAlternateProcess" || prst == "round2SameRect")
    return roundRect(w, h, ss * adj(a, "adj", 16667) / kAdjust);
  if (prst == "ellipse" || prst == "flowChartConnector" || prst == "donut" || prst == "cloud" ||
      prst == "cloudCallout" || prst == "pie" || prst == "chord")
    return ellipse(w, h);
  if (prst == "triangle" || prst == "flowChartExtract" || prst == "flowChartMerge") {
    const double x = w * adj(a, "adj", 50000) / kAdjust;
    if (prst == "flowChartMerge")
      p.polygon({{0, 0}, {w, 0}, {w / 2, h}});
    else
      p.polygon({{x, 0}, {w, h}, {0, h}});
    return p.d;
  }
  if (prst == "rtTriangle") {
    p.polygon({{0, 0}, {w, h}, {0, h}});
    return p.d;
  }
  if (prst == "diamond" || prst == "flowChartDecision") {
    p.polygon({{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}});
    return p.d;
  }
  if (prst == "parallelogram" || prst == "flowChartInputOutput") {
    // The slant is capped at the width, so the bottom edge never runs backwards.
    const double x = std::min(w, ss * adj(a, "adj", 25000) / kAdjust);
    p.polygon({{x, 0}, {w, 0}, {w - x, h}, {0, h}});
    return p.d;
  }
  if (prst == "trapezoid") {
    // Capped at half the width, so the two slanted sides cannot cross.
    const double x = std::min(w / 2, ss * adj(a, "adj", 25000) / kAdjust);
    p.polygon({{x, 0}, {w - x, 0}, {w, h}, {0, h}});
    return p.d;
  }
  if (prst == "homePlate" || prst == "pentagon") {
    if (prst == "homePlate") {
      // x is where the point starts: the head length, capped at w, measured back from the right
      // edge.
      const double x = w - std::min(w, ss * adj(a, "adj", 50000) / kAdjust);
      p.polygon({{0, 0}, {x, 0}, {w, h / 2}, {x, h}, {0, h}});
    } else {
      p.polygon({{w / 2, 0}, {w, h * 0.38}, {w * 0.81, h}, {w * 0.19, h}, {0, h * 0.38}});
    }
    return p.d;
  }
  if (prst == "chevron") {
    // The notch on the left mirrors the point's depth x.
    const double x = std::min(w, ss * adj(a, "adj", 50000) / kAdjust);
    p.polygon({{0, 0}, {w - x, 0}, {w, h / 2}, {w - x, h}, {0, h}, {x, h / 2}});
    return p.d;
  }
  if (prst == "hexagon") {
    const double x = std::min(w / 2, ss * adj(a, "adj", 25000) / kAdjust);
    p.polygon({{x, 0}, {w - x, 0}, {w, h / 2}, {w - x, h}, {x, h}, {0, h / 2}});
    return p.d;
  }
  if (prst == "octagon") {
    // The corner cut is capped at half the shorter side, so w − x and h − x stay at or beyond x.
    const double x = std::min(ss / 2, ss * adj(a, "adj", 29289) / kAdjust);
    p.polygon({{x, 0}, {w - x, 0}, {w, x}, {w, h - x}, {w - x, h}, {x, h}, {0, h - x}, {0, x}});
    return p.d;
  }
  if (prst == "plus" || prst == "mathPlus") {
    // The arm cut x, capped at half the shorter side, is taken from each corner, leaving a
    // twelve-point cross.
    const double x = std::min(ss / 2, ss * adj(a, "adj", 25000) / kAdjust);
    p.polygon({{x, 0},
               {w - x, 0},
               {w - x, x},
               {w, x},
               {w, h - x},
               {w - x, h - x},
               {w - x, h},
               {x, h},
               {x, h - x},
               {0, h - x},
               {0, x},
               {x, x}});
    return p.d;
  }
  if (prst == "star5") return star(w, h, 5, 0.38);
  if (prst == "star4") return star(w, h, 4, 0.25);
  if (prst == "star6") return star(w, h, 6, 0.58);
  if (prst == "rightArrow" || prst == "leftArrow" || prst == "notchedRightArrow") {
    // For w 200 and h 100 with the defaults, the shaft is 50 (t 25, b 75) and the head is min(200,
    // 50) = 50. The right arrow runs (0,25) → (150,25) → (150,0) → (200,50) and back down
    // symmetrically.
    const double shaft = h * adj(a, "adj1", 50000) / kAdjust;
    const double head = std::min(w, ss * adj(a, "adj2", 50000) / kAdjust);
    const double t = (h - shaft) / 2, b = (h + shaft) / 2;
    if (prst == "leftArrow") {
      p.polygon({{0, h / 2}, {head, 0}, {head, t}, {w, t}, {w, b}, {head, b}, {head, h}});
    } else {
      p.polygon(
          {{0, t}, {w - head, t}, {w - head, 0}, {w, h / 2}, {w - head, h}, {w - head, b}, {0, b}});
    }
    return p.d;
  }
  if (prst == "upArrow" || prst == "downArrow") {
    // The same scheme turned a quarter: the shaft is a fraction of the width and the head is
    // capped at the height.
    const double shaft = w * adj(a, "adj1", 50000) / kAdjust;
    const double head = std::min(h, ss * adj(a, "adj2", 50000) / kAdjust);
    const double l = (w - shaft) / 2, r = (w + shaft) / 2;
    if (prst == "upArrow") {
      p.polygon({{w / 2, 0}, {w, head}, {r, head}, {r, h}, {l, h}, {l, head}, {0, head}});
    } else {
      p.polygon(
          {{l, 0}, {r, 0}, {r, h - head}, {w, h - head}, {w / 2, h}, {0, h - head}, {l, h - head}});
    }
    return p.d;
  }
  if (prst == "leftRightArrow") {
    const double shaft = h * adj(a, "adj1", 50000) / kAdjust;
    // Each head is capped at half the width, so the two heads cannot overlap.
    const double head = std::min(w / 2, ss * adj(a, "adj2", 50000) / kAdjust);
    const double t = (h - shaft) / 2, b = (h + shaft) / 2;
    p.polygon({{0, h / 2},
               {head, 0},
               {head, t},
               {w - head, t},
               {w - head, 0},
               {w, h / 2},
               {w - head, h},
               {w - head, b},
               {head, b},
               {head, h}});
    return p.d;
  }
  if (prst == "wedgeRectCallout" || prst == "wedgeRoundRectCallout" ||
      prst == "wedgeEllipseCallout") {
    // adj1 and adj2 place the tip relative to the centre as fractions of the width and height.
    const double dx = adj(a, "adj1", -20833) / kAdjust;
    const double dy = adj(a, "adj2", 62500) / kAdjust;
    std::string body = prst == "wedgeEllipseCallout" ? ellipse(w, h)
                       : prst == "wedgeRoundRectCallout"
                           ? roundRect(w, h, ss / 6)
                           : "M0 0H" + svgNumber(w) + "V" + svgNumber(h) + "H0Z";
    return callout(std::move(body), w, h, dx, dy);
  }
  // Any other name, including an empty one, draws the full rectangle.
  return "M0 0H" + svgNumber(w) + "V" + svgNumber(h) + "H0Z";
}

double coordinate(const pugi::xml_node& point, const char* name) {
  return point.attribute(name).as_double();
}

std::string customPath(const pugi::xml_node& geometry, double w, double h, bool& open) {
  std::string out;
  std::size_t commands = 0;
  bool anyClosed = false;
  for (const auto& list : geometry.children()) {
    if (ooxml::localName(list) != "pathLst") continue;
    for (const auto& path : list.children()) {
      if (ooxml::localName(path) != "path") continue;
      const double pw = path.attribute("w").as_double();
      const double ph = path.attribute("h").as_double();
      // Each path has its own w by h coordinate space, scaled to the box; a zero or missing size
      // leaves coordinates unscaled.
      const double sx = pw > 0 ? w / pw : 1, sy = ph > 0 ? h / ph : 1;
      double cx = 0, cy = 0;  // the current point, in the path's units
      for (const auto& command : path.children()) {
        // The count runs across all paths; once past the cap, the commands built so far are
        // returned.
        if (++commands > kMaxPathCommands) return out;
        const std::string_view name = ooxml::localName(command);
        std::vector<std::pair<double, double>> points;
        for (const auto& point : command.children()) {
          if (ooxml::localName(point) == "pt")
            points.emplace_back(coordinate(point, "x"), coordinate(point, "y"));
        }
        const auto put = [&](const std::pair<double, double>& pt) {
          out += svgNumber(pt.first * sx) + " " + svgNumber(pt.second * sy) + " ";
        };
        // A command with the wrong number of points is dropped. The current point is kept in path
        // units because arcTo needs it.
        if (name == "moveTo" && points.size() == 1) {
          out += "M";
          put(points[0]);
          std::tie(cx, cy) = points[0];
        } else if (name == "lnTo" && points.size() == 1) {
          out += "L";
          put(points[0]);
          std::tie(cx, cy) = points[0];
        } else if (name == "cubicBezTo" && points.size() == 3) {
          out += "C";
          for (const auto& pt : points) put(pt);
          std::tie(cx, cy) = points[2];
        } else if (name == "quadBezTo" && points.size() == 2) {
          out += "Q";
          for (const auto& pt : points) put(pt);
          std::tie(cx, cy) = points[1];
        } else if (name == "arcTo") {
          // Angles are in 60000ths of a degree, converted here to radians.
          const double wr = command.attribute("wR").as_double();
          const double hr = command.attribute("hR").as_double();
          const double start =
              command.attribute("stAng").as_double() / 60000 * std::numbers::pi / 180;
          const double swing =
              command.attribute("swAng").as_double() / 60000 * std::numbers::pi / 180;
          // The arc's centre lies so that the current point is at the start angle.
          const double ox = cx - wr * std::cos(start), oy = cy - hr * std::sin(start);
          // From (0,50) with wR = hR = 50, stAng 180° and swAng 90°, the centre is (50,50) and the
          // end (50,0); the large-arc flag is 0 and the sweep flag 1 for a positive swing.
          const double ex = ox + wr * std::cos(start + swing),
                       ey = oy + hr * std::sin(start + swing);
          out += "A" + svgNumber(wr * sx) + " " + svgNumber(hr * sy) + " 0 " +
                 (std::abs(swing) > std::numbers::pi ? "1 " : "0 ") + (swing > 0 ? "1 " : "0 ");
          put({ex, ey});
          cx = ex;
          cy = ey;
        } else if (name == "close") {
          out += "Z";
          anyClosed = true;
        }
      }
    }
  }
  // The outline counts as open only when none of its paths had a close command.
  open = !anyClosed;
  return out;
}

}  // namespace

Outline shapeOutline(const pugi::xml_node& geometry, double w, double h) {
  Outline out;
  // A custom geometry with no usable path falls through to the preset branch, with open reset.
  if (geometry && ooxml::localName(geometry) == "custGeom") {
    out.path = customPath(geometry, w, h, out.open);
    if (!out.path.empty()) return out;
    out.open = false;
  }
  // A missing geometry draws as a rectangle; a custGeom has no prst, so its fallback takes the
  // default rectangle branch.
  const std::string_view prst = geometry ? geometry.attribute("prst").value() : "rect";
  out.path = presetPath(prst, w, h, adjustValues(geometry), out.open);
  return out;
}

}  // namespace quillo::slides
