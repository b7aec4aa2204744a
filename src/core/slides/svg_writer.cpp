/*
 * Formats numbers and escapes text for SVG output. It also assembles an SvgWriter's buffered
 * definitions and body into one document, with the body nested in an inner svg that clips to the
 * slide.
 */
#include "core/slides/svg_writer.h"

#include <cmath>
#include <cstdio>

#include "core/util/utf8.h"

namespace quillo::slides {

std::string svgNumber(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[40];
  // The value is printed with two decimals and then trimmed: 3.10 becomes "3.1" and 2.00 becomes
  // "2". -0.001 prints "-0.00", trims to "-0" and is turned into "0".
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string out(buffer);
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
  if (out == "-0") out = "0";
  return out;
}

void appendEscaped(std::string& out, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = 0;
    const std::size_t next = nextCodePoint(text, pos, c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // XML 1.0 holds tab, line feed, carriage return and U+0020 upwards, less the
        // surrogates (never decoded) and U+FFFE/U+FFFF.
        if ((c >= 0x20 && c != 0xFFFE && c != 0xFFFF) || c == '\t') appendUtf8(out, c);
    }
    pos = next;
  }
}

std::string escaped(std::string_view text) {
  std::string out;
  appendEscaped(out, text);
  return out;
}

std::string SvgWriter::document(double width, double height) const {
  std::string out;
  // The reserve covers the body, the defs and about the size of the fixed markup, so the appends
  // below rarely reallocate.
  out.reserve(body_.size() + defs_.size() + 256);
  out +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"";
  out += svgNumber(width) + "\" height=\"" + svgNumber(height) + "\" viewBox=\"0 0 " +
         svgNumber(width) + " " + svgNumber(height) + "\">";
  // The defs element is written only when some definition was added.
  if (!defs_.empty()) out += "<defs>" + defs_ + "</defs>";
  // Nothing drawn may spill past the slide's edge.
  out += "<svg x=\"0\" y=\"0\" width=\"" + svgNumber(width) + "\" height=\"" + svgNumber(height) +
         "\" overflow=\"hidden\">";
  out += body_;
  out += "</svg></svg>";
  return out;
}

}  // namespace quillo::slides
