/*
 * Turns a slide's shape tree into plain text. Walker visits the shapes recursively and collects
 * one part for each text-bearing shape, table row or diagram; joined then concatenates the parts
 * with LF. Diagram data reaches this code only through the DiagramData callback, so it never
 * touches the package itself.
 */
#include "core/slides/slide_text.h"

#include <vector>

#include "core/ooxml/ooxml_package.h"

namespace quillo::slides {
namespace {

using ooxml::firstChild;
using ooxml::localName;

bool isElement(const pugi::xml_node& node, std::string_view name) {
  return node.type() == pugi::node_element && localName(node) == name;
}

// All character data of an element (a text may arrive as several pieces, CDATA among them).
void appendCharacters(const pugi::xml_node& node, std::string& out) {
  for (const auto& piece : node.children()) {
    if (piece.type() == pugi::node_pcdata || piece.type() == pugi::node_cdata) out += piece.value();
  }
}

std::string paragraphText(const pugi::xml_node& paragraph) {
  std::string out;
  for (const auto& item : paragraph.children()) {
    // Runs and fields give only their first t element; paragraph properties and other children add
    // nothing.
    if (isElement(item, "r") || isElement(item, "fld")) {
      appendCharacters(firstChild(item, "t"), out);
    } else if (isElement(item, "br")) {
      out += '\n';
    }
  }
  return out;
}

// Only "1" and "true" count; anything else, including an empty or missing attribute, is false.
bool truthy(std::string_view value) { return value == "1" || value == "true"; }

class Walker {
 public:
  explicit Walker(const DiagramData& diagramData) : diagramData_(diagramData) {}

  void shapes(const pugi::xml_node& tree, int depth) {
    for (const auto& shape : tree.children()) {
      if (shape.type() != pugi::node_element) continue;
      const std::string_view name = localName(shape);
      if (name == "grpSp") {
        // Groups and AlternateContent share one depth count. Shapes of the tree walked at depth 64
        // still count, but any group inside that tree is dropped with its contents.
        if (depth < kMaxGroupDepth) shapes(shape, depth + 1);
      } else if (name == "graphicFrame") {
        graphicFrame(shape);
      } else if (name == "AlternateContent") {
        // Markup-compatibility content: the first choice is what current applications show
        // (an equation's text, say), the fallback a stand-in for older ones.
        auto chosen = firstChild(shape, "Choice");
        // With neither Choice nor Fallback, the null node has no children, so the recursive call
        // adds nothing.
        if (!chosen) chosen = firstChild(shape, "Fallback");
        if (depth < kMaxGroupDepth) shapes(chosen, depth + 1);
      } else if (name == "sp") {
        if (const auto body = firstChild(shape, "txBody")) add(textBodyText(body));
      }
      // Pictures, connectors, ink and the tree's own properties have no text.
    }
  }

  std::string joined() const {
    std::string out;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (i > 0) out += '\n';
      out += parts_[i];
    }
    return out;
  }

 private:
  void add(std::string text) {
    // Empty texts are dropped so that they put no blank lines between parts in joined.
    if (!text.empty()) parts_.push_back(std::move(text));
  }

  void graphicFrame(const pugi::xml_node& frame) {
    const auto data = firstChild(firstChild(frame, "graphic"), "graphicData");
    if (const auto table = firstChild(data, "tbl")) {
      for (const auto& row : table.children()) {
        if (!isElement(row, "tr")) continue;
        std::string line;
        bool filled = false;
        bool first = true;
        for (const auto& cell : row.children()) {
          if (!isElement(cell, "tc")) continue;
          // A tab goes before every cell but the first, so empty cells keep their column: cells
          // "a", "", "b" give "a\t\tb".
          if (!first) line += '\t';
          first = false;
          const std::string text = textBodyText(firstChild(cell, "txBody"));
          filled = filled || !text.empty();
          line += text;
        }
        // A row whose cells are all empty adds nothing; a row with one filled cell keeps all its
        // tabs.
        if (filled) add(std::move(line));
      }
      return;
    }
    if (const auto ids = firstChild(data, "relIds")) {
      const std::string_view dataId = ooxml::prefixedAttribute(ids, "dm").value();
      // A missing relationship or part yields nothing, and the frame then adds no text.
      if (auto model = diagramData_(dataId)) add(diagramText(*model));
    }
  }

  const DiagramData& diagramData_;
  std::vector<std::string> parts_;
};

}  // namespace

std::string textBodyText(const pugi::xml_node& body) {
  std::string out;
  bool first = true;
  for (const auto& paragraph : body.children()) {
    if (!isElement(paragraph, "p")) continue;
    // Paragraphs are separated by LF even when empty, so paragraphs "a", "", "b" give "a\n\nb".
    if (!first) out += '\n';
    first = false;
    out += paragraphText(paragraph);
  }
  return out;
}

std::string diagramText(const pugi::xml_node& dataModel) {
  std::string out;
  for (const auto& point : firstChild(dataModel, "ptLst").children()) {
    if (!isElement(point, "pt")) continue;
    const std::string_view type = point.attribute("type").value();
    // A point without a type attribute reads as an empty type and is kept.
    if (type == "pres" || type == "doc") continue;
    if (truthy(firstChild(point, "prSet").attribute("phldr").value())) continue;
    const std::string text = textBodyText(firstChild(point, "t"));
    if (text.empty()) continue;
    if (!out.empty()) out += '\n';
    out += text;
  }
  return out;
}

std::string slideText(const pugi::xml_node& slideRoot, const DiagramData& diagramData) {
  Walker walker(diagramData);
  walker.shapes(firstChild(firstChild(slideRoot, "cSld"), "spTree"), 0);
  return walker.joined();
}

}  // namespace quillo::slides
