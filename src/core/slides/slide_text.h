// File: slide_text.h
//
// The text of one slide, from its shape tree in document (z-) order: a group gives its members'
// texts, a table one line per row with the cells' texts joined by tabs (rows with only empty
// cells give nothing), a SmartArt diagram the texts of its data points, any other shape the
// text of its text frame. Texts are joined with LF; within a text frame paragraphs are joined
// with LF, a paragraph is its runs and fields, and a line break is LF. Pictures and connectors
// have no text; notes, comments, layouts and masters are not read.
//
// The result is plain text; splitting into lines is the caller's.
#pragma once

#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace quillo::slides {

// The root of a diagram's data part named by a relationship id of the slide; nothing when the
// relationship or the part is missing. A part that cannot be parsed is a failure of the
// reading, reported by the caller, which answers nothing then and remembers why.
using DiagramData = std::function<std::optional<pugi::xml_node>(std::string_view relationshipId)>;

// Groups nested deeper than this are taken as a crafted file: their contents are left out
// rather than walked on the stack (real decks nest a handful of levels).
inline constexpr int kMaxGroupDepth = 64;

std::string slideText(const pugi::xml_node& slideRoot, const DiagramData& diagramData);

// The text of a DrawingML text body (`p:txBody`, `a:txBody`, a diagram point's `dgm:t`).
std::string textBodyText(const pugi::xml_node& body);

// The texts of a diagram's data points joined with LF: presentation and document points,
// placeholder points and empty texts left out.
std::string diagramText(const pugi::xml_node& dataModel);

}  // namespace quillo::slides
