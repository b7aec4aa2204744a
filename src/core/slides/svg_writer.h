// File: svg_writer.h
//
// The small pieces an SVG document is written from: numbers in a short fixed form, text and
// attribute values escaped for XML (characters XML 1.0 cannot hold are dropped, so a deck's
// control characters never make the document unreadable), and unique ids for definitions.
#pragma once

#include <string>
#include <string_view>

namespace quillo::slides {

// At most two decimals, no trailing zeros, "0" for anything not finite.
std::string svgNumber(double value);

// Text content or a double-quoted attribute value.
void appendEscaped(std::string& out, std::string_view text);
std::string escaped(std::string_view text);

class SvgWriter {
 public:
  std::string& body() { return body_; }
  std::string& defs() { return defs_; }
  // "d1", "d2", … unique within one document.
  std::string nextId() { return "d" + std::to_string(++ids_); }

  // The whole document: an svg root `width` × `height` pixels with the same view box.
  std::string document(double width, double height) const;

 private:
  std::string body_;
  std::string defs_;
  unsigned ids_ = 0;
};

}  // namespace quillo::slides
