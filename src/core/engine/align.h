// File: align.h
//
// Aligns two line lists into display rows and groups the changed rows into change blocks (the
// pair diff). Pipeline: line operations → runs → pairing inside runs → rows → blank-line refill
// (ignoreSpace only) → blocks → texts, tags, snippets and labels.
//
// Invariants: rows show every left and right line exactly once, in order (blank lines too under
// ignoreSpace, as "s" rows). Every "d", "a" and "m" row belongs to exactly one block; "s" rows to
// none. A block's `sig` is the compact JSON text of [left id, right id, first row's left index,
// first row's right index] with absent indices as null: review marks and cached answers are
// keyed by it. Pure: equal inputs give equal pair diffs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/engine/inline_diff.h"
#include "core/engine/text_rules.h"

namespace quillo::engine {

struct Side {
  std::string id;
  std::vector<std::string> lines;
};

struct AlignRow {
  char kind;  // 's', 'd', 'a' or 'm'
  std::optional<std::size_t> leftIdx;
  std::optional<std::size_t> rightIdx;
  std::optional<std::size_t> changeIdx;
  std::optional<InlineDiff> inlineDiff;  // "m" rows only
};

struct ChangeBlock {
  std::size_t index = 0;
  char kind = 'm';
  std::string sig;
  std::vector<std::size_t> rows;
  std::string leftText;
  std::string rightText;
  std::string changeTag;  // "whitespace", "punct", "edit" or "rewrite"
  std::optional<std::string> removedSnippet;
  std::optional<std::string> addedSnippet;
  std::string lineLabel;
};

struct PairDiff {
  std::vector<AlignRow> rows;
  std::vector<ChangeBlock> changes;
};

PairDiff alignVersions(const Side& left, const Side& right, const CompareOptions& options = {});

// Groups rows into blocks and fills their texts; the last stages of alignVersions.
std::vector<ChangeBlock> buildChangeBlocks(std::vector<AlignRow>& rows, const Side& left,
                                           const Side& right, const CompareOptions& options);

}  // namespace quillo::engine
