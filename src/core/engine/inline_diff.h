// File: inline_diff.h
//
// Token-level comparison of two single lines.
// - `splitInlineTokens`: runs of ASCII letters, digits, «_» and «.»; runs of whitespace; every
//   other code point alone (each Chinese character, each punctuation mark). Tokens are slices
//   of the text and concatenate back to it.
// - `tokenSimilarity`: 2·E / (Ta + Tb) with E the number of tokens in a longest common token
//   subsequence (the equal part of the shortest script); 1 for two empty texts.
// - `diffInline`: the three segment lists of a changed line pair. Without options adjacent
//   segments of one type are joined and a lone equal character between two changes is
//   absorbed into them; under ignoreSpace/ignoreCase segments keep the tokens' own text and
//   whitespace or case differences count as equal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/engine/text_rules.h"

namespace quillo::engine {

struct Segment {
  char type;  // 'e', 'd' or 'a'
  std::string text;
  bool operator==(const Segment&) const = default;
};

struct InlineDiff {
  std::vector<Segment> segsA;
  std::vector<Segment> segsB;
  std::vector<Segment> merged;
};

std::vector<std::string_view> splitInlineTokens(std::string_view text);

double tokenSimilarity(std::string_view a, std::string_view b);

InlineDiff diffInline(std::string_view left, std::string_view right, const CompareOptions& options);

}  // namespace quillo::engine
