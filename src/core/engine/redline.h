// File: redline.h
//
// The redline block model: one block per alignment row of a pair diff (the right line where the
// row has one, else the left line), with the heading level and source paragraph of that line,
// and its display grouping into paragraphs and headings. In page mode a side without text (no
// lines, or recognition "empty"/"failed") makes the whole result `missing`.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/align.h"

namespace quillo::engine {

// A version or PDF page as the redline reads it.
struct RedlineSide {
  std::vector<std::string> lines;
  std::map<std::size_t, int> headings;             // line index → level 1–6
  std::map<std::size_t, std::int64_t> paragraphs;  // line index → paragraph number
  std::string ocr;                                 // recognition state, empty when none
};

struct RedlineBlock {
  int level = 0;
  std::vector<Segment> segments;
  std::optional<std::size_t> change;
  std::optional<std::string> paragraph;
};

struct Redline {
  bool missing = false;
  std::vector<RedlineBlock> blocks;
  std::vector<std::vector<std::string>> available;  // left then right lines
  std::vector<std::vector<std::size_t>> groups;     // block indices shown as one paragraph
};

// `pairRows` are the rows of a pair diff already made for the two sides; without them the sides
// are aligned here under the ids key + "/A" and key + "/B", without options.
Redline buildRedlineBlocks(const std::string& key, const std::optional<RedlineSide>& left,
                           const std::optional<RedlineSide>& right,
                           const std::optional<std::vector<AlignRow>>& pairRows, bool pageMode);

}  // namespace quillo::engine
