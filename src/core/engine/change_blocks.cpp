// Block grouping, texts, tags, snippets and line labels of a pair diff.
#include <string>

#include "core/engine/align.h"
#include "core/util/json.h"

namespace quillo::engine {

namespace {

// An absent index becomes null in the sig. One-sided blocks always have one null in their sig.
Json indexOrNull(const std::optional<std::size_t>& index) {
  return index ? Json(*index) : Json(nullptr);
}

// Walks the text one code point at a time. Empty text counts as punctuation only, but
// describeOneSided calls this only after its isBlank check has failed.
bool onlyPunctuation(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    pos = nextCodePoint(text, pos, c);
    if (!isPunctuation(c)) return false;
  }
  return true;
}

// The text of the segments from the first to the last segment of `type`, inclusive; empty when
// there is none.
std::string spanOfType(const std::vector<Segment>& segments, char type) {
  // `first` starts at segments.size() to mean no segment of the type has been found yet.
  std::size_t first = segments.size(), last = 0;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    if (segments[s].type != type) continue;
    if (first == segments.size()) first = s;
    last = s;
  }
  if (first == segments.size()) return "";
  std::string text;
  for (std::size_t s = first; s <= last; ++s) text += segments[s].text;
  // A whitespace-only span comes back as a description of that whitespace, such as the "1 个空格" and
  // "2 个空格" in the tests.
  return describeWhitespace(text);
}

// Always returns at least one element: "" gives {""}, and "a\n" gives {"a", ""}.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// The first two lines of a one-sided block, whitespace described, trailing blank lines dropped
// unless the whole text is blank.
std::string oneSidedSnippet(const std::string& text) {
  auto lines = splitLines(text);
  // Trailing blank lines are trimmed only when some line has content. A fully blank text keeps its
  // lines, so its snippet still shows them, for example 空行\n空行.
  if (!isBlank(text)) {
    while (!lines.empty() && isBlank(lines.back())) lines.pop_back();
  }
  std::string out;
  // The snippet holds at most the first two lines; any further lines are left out.
  for (std::size_t i = 0; i < lines.size() && i < 2; ++i) {
    if (i) out += '\n';
    out += describeWhitespace(lines[i]);
  }
  return out;
}

void describeModified(ChangeBlock& block, const AlignRow& row) {
  const InlineDiff& inl = *row.inlineDiff;
  // The checks go from narrowest to widest: a change that differs only in whitespace is tagged
  // "whitespace" even if its punctuation matches too. Next comes "punct". Otherwise the tag is
  // "edit" if any segment in segsA is shared, and "rewrite" if none is, as with "abc" against
  // "xyz".
  if (removeWhitespace(block.leftText) == removeWhitespace(block.rightText)) {
    block.changeTag = "whitespace";
  } else if (removePunctuation(block.leftText) == removePunctuation(block.rightText)) {
    block.changeTag = "punct";
  } else {
    bool hasEqual = false;
    for (const auto& seg : inl.segsA) hasEqual = hasEqual || seg.type == 'e';
    block.changeTag = hasEqual ? "edit" : "rewrite";
  }
  block.removedSnippet = spanOfType(inl.segsA, 'd');
  block.addedSnippet = spanOfType(inl.segsB, 'a');
  // The label uses the right line number. An "m" row always has both indices.
  block.lineLabel = "第 " + std::to_string(*row.rightIdx + 1) + " 行";
}

void describeOneSided(ChangeBlock& block, const std::vector<AlignRow>& rows, const Side& left,
                      const Side& right) {
  const bool deleted = block.kind == 'd';
  const std::string& text = deleted ? block.leftText : block.rightText;
  // The tag depends only on the side the block has: the left text for a deletion, the right text
  // for an addition.
  if (isBlank(text)) {
    block.changeTag = "whitespace";
  } else if (onlyPunctuation(trimWhitespace(text))) {
    block.changeTag = "punct";
  } else {
    block.changeTag = "edit";
  }
  (deleted ? block.removedSnippet : block.addedSnippet) = oneSidedSnippet(text);

  // `numbers` skips blank lines and `all` keeps every line. If every line is blank, `all` is used
  // instead, so the label is never empty.
  std::vector<std::size_t> numbers, all;
  for (auto r : block.rows) {
    const std::size_t line = deleted ? *rows[r].leftIdx : *rows[r].rightIdx;
    all.push_back(line + 1);
    if (!isBlank((deleted ? left.lines : right.lines)[line])) numbers.push_back(line + 1);
  }
  if (numbers.empty()) numbers = all;
  std::string label = deleted ? "原第 " : "第 ";
  label += std::to_string(numbers.front());
  // For a single line the label has one number; for more it shows first–last.
  if (numbers.size() > 1) label += "–" + std::to_string(numbers.back());
  block.lineLabel = label + " 行";
}

}  // namespace

std::vector<ChangeBlock> buildChangeBlocks(std::vector<AlignRow>& rows, const Side& left,
                                           const Side& right, const CompareOptions& options) {
  std::vector<ChangeBlock> blocks;
  bool open = false;
  // A block's sig and kind come from the row that opens it.
  auto start = [&](std::size_t r) {
    ChangeBlock block;
    block.index = blocks.size();
    block.kind = rows[r].kind;
    block.sig = dumpCompact(Json::array(
        {left.id, right.id, indexOrNull(rows[r].leftIdx), indexOrNull(rows[r].rightIdx)}));
    blocks.push_back(std::move(block));
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    AlignRow& row = rows[r];
    if (row.kind == 's') {
      // Under ignoreSpace, a refilled blank line (no left index, or a blank left line) leaves an
      // open block open. Deletions on both sides of a blank therefore join one block.
      const bool keepsOpen =
          options.ignoreSpace && (!row.leftIdx || isBlank(left.lines[*row.leftIdx]));
      if (!keepsOpen) open = false;
      continue;
    }
    // Each "m" row forms a block of its own and closes any open block.
    if (row.kind == 'm') {
      start(r);
      open = false;
    } else if (!open || blocks.back().kind != row.kind) {
      start(r);
      open = true;
    }
    row.changeIdx = blocks.back().index;
    blocks.back().rows.push_back(r);
  }

  for (auto& block : blocks) {
    for (std::size_t n = 0; n < block.rows.size(); ++n) {
      const AlignRow& row = rows[block.rows[n]];
      if (n) {
        // The newline is added to both texts even when a side has no line in this row. A two-row
        // added block therefore has leftText "\n".
        block.leftText += '\n';
        block.rightText += '\n';
      }
      if (row.leftIdx) block.leftText += left.lines[*row.leftIdx];
      if (row.rightIdx) block.rightText += right.lines[*row.rightIdx];
    }
    if (block.kind == 'm') {
      // An "m" block holds exactly one row, so its first row is the whole block.
      describeModified(block, rows[block.rows.front()]);
    } else {
      describeOneSided(block, rows, left, right);
    }
  }
  return blocks;
}

}  // namespace quillo::engine
