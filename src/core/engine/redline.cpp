/*
 * Builds a redline for two optional sides. In page mode it returns early, with only the available
 * lines, when a present side has no text. Otherwise it aligns the sides itself unless pair rows
 * are given, and makes one block per alignment row from the right line if the row has one, else
 * the left. It then groups consecutive blocks that share paragraph and heading level.
 */
#include "core/engine/redline.h"

namespace quillo::engine {

namespace {

// An absent side yields false, so only a present side without text can mark a page as missing.
bool withoutText(const std::optional<RedlineSide>& side) {
  return side && (side->lines.empty() || side->ocr == "empty" || side->ocr == "failed");
}

// Gives linesOf something to reference for an absent side; it lives as long as the program, so
// returned references never dangle.
const std::vector<std::string> kNoLines;

const std::vector<std::string>& linesOf(const std::optional<RedlineSide>& side) {
  return side ? side->lines : kNoLines;
}

// The member pointer selects headings or paragraphs; the result is null when the side is absent or
// the index has no entry.
template <class Map>
const typename Map::mapped_type* lookup(const std::optional<RedlineSide>& side,
                                        const Map RedlineSide::*field, std::size_t index) {
  if (!side) return nullptr;
  const Map& map = (*side).*field;
  const auto it = map.find(index);
  return it == map.end() ? nullptr : &it->second;
}

// An index past the end gives an empty line instead of failing.
std::string lineAt(const std::vector<std::string>& lines, std::size_t index) {
  return index < lines.size() ? lines[index] : std::string();
}

}  // namespace

Redline buildRedlineBlocks(const std::string& key, const std::optional<RedlineSide>& left,
                           const std::optional<RedlineSide>& right,
                           const std::optional<std::vector<AlignRow>>& pairRows, bool pageMode) {
  Redline out;
  // Filled before the early return, so a missing result still carries both sides' lines.
  out.available = {linesOf(left), linesOf(right)};
  if (pageMode && (withoutText(left) || withoutText(right))) {
    out.missing = true;
    return out;
  }
  // Stays empty when pairRows is given; rows then refers to the caller's vector.
  std::vector<AlignRow> computed;
  if (!pairRows) {
    computed = alignVersions({key + "/A", linesOf(left)}, {key + "/B", linesOf(right)}).rows;
  }
  const std::vector<AlignRow>& rows = pairRows ? *pairRows : computed;

  for (const auto& row : rows) {
    RedlineBlock block;
    std::string line;
    if (row.rightIdx) {
      line = lineAt(linesOf(right), *row.rightIdx);
      if (const int* level = lookup(right, &RedlineSide::headings, *row.rightIdx))
        block.level = *level;
      // Paragraph names carry the side they came from: B for the right side here, A for the left
      // below.
      if (const auto* n = lookup(right, &RedlineSide::paragraphs, *row.rightIdx)) {
        block.paragraph = "B" + std::to_string(*n);
      }
    } else if (row.leftIdx) {
      line = lineAt(linesOf(left), *row.leftIdx);
      if (const int* level = lookup(left, &RedlineSide::headings, *row.leftIdx))
        block.level = *level;
      if (const auto* n = lookup(left, &RedlineSide::paragraphs, *row.leftIdx)) {
        block.paragraph = "A" + std::to_string(*n);
      }
    }
    if (row.inlineDiff) {
      block.segments = row.inlineDiff->merged;
    } else {
      // Rows without an inline diff become one segment; any kind other than 'd' or 'a' is shown as
      // 'e'.
      const char type = row.kind == 'd' ? 'd' : row.kind == 'a' ? 'a' : 'e';
      block.segments = {{type, line}};
    }
    block.change = row.changeIdx;
    out.blocks.push_back(std::move(block));
  }

  // A block joins the current group only if it has a paragraph equal to the group's first block
  // and the same level. A block without a paragraph always starts a new group.
  for (std::size_t b = 0; b < out.blocks.size(); ++b) {
    const RedlineBlock& block = out.blocks[b];
    if (!out.groups.empty()) {
      const RedlineBlock& head = out.blocks[out.groups.back().front()];
      if (block.paragraph && block.paragraph == head.paragraph && block.level == head.level) {
        out.groups.back().push_back(b);
        continue;
      }
    }
    out.groups.push_back({b});
  }
  return out;
}

}  // namespace quillo::engine
