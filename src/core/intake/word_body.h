// File: word_body.h
//
// The Word reader: the visible body text of a .docx as comparable lines.
//
// Our own body converter over the package: body paragraphs in document order, table cells row
// by row and cell by cell (nested tables in place), content controls, text boxes (after the
// paragraph that anchors them), runs, hyperlinks, fields' shown results, tracked insertions
// (tracked deletions and moved-away text are not shown, so they are left out), tabs, and
// manual line breaks as LF. Headers, footers, footnotes, endnotes, comments and the markers
// that refer to them, list numbers, pictures and field codes contribute nothing. Every Word
// paragraph, empty ones included, is numbered from 0; a heading is a paragraph whose style id
// is exactly "Heading{n}" or whose style name is "heading {n}" in any letter case (n 1–6).
//
// Any failure (not a ZIP package, encrypted, a legacy binary renamed, no main document part,
// bad XML, limits exceeded) answers the Word message naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/result.h"

namespace quillo::intake {

struct WordBody {
  std::vector<std::string> lines;
  std::map<std::size_t, int> headings;  // line index → level 1–6
  std::vector<std::size_t> paragraphs;  // per line: its paragraph number
};

Result<WordBody> readWordBody(std::span<const std::uint8_t> bytes, std::string_view name);

std::string wordFailureMessage(std::string_view name);

}  // namespace quillo::intake
