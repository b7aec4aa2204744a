// File: sequence_diff.h
//
// Shortest edit scripts between sequences of texts (lines, tokens, keys), built on the engine in
// myers.h. Texts are interned to integers first; equality is byte equality unless a comparator
// is given, which is then always called as (old item, new item).
//
// Results are components in reading order: removed and added components carry the items of
// their own side, equal components the new side's items. Two empty inputs give no components;
// an empty old sequence gives one added component and an empty new one one removed component.
// With `maxEditLength` the answer is nothing when more insertions plus deletions are needed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/myers.h"

namespace quillo::engine {

struct Component {
  std::size_t count = 0;
  bool added = false;
  bool removed = false;
  std::vector<std::string> value;
};

using ItemComparator = std::function<bool(const std::string& oldItem, const std::string& newItem)>;

// The script between two id sequences. Prunes with exact bounds (see myers.h), so the answer is
// the one the unpruned exploration gives.
std::optional<std::vector<EditRun>> diffIds(const std::vector<std::uint32_t>& oldIds,
                                            const std::vector<std::uint32_t>& newIds,
                                            std::optional<std::size_t> maxEditLength = {});

// Always prunes and takes the shortcut for disjoint inputs (diffIds skips both for tiny inputs);
// exposed so the bounds can be checked against the plain exploration on small cases.
// `knownUpperBound`, when given, must be the length of some valid script; it tightens pruning.
std::optional<std::vector<EditRun>> diffIdsBounded(const std::vector<std::uint32_t>& oldIds,
                                                   const std::vector<std::uint32_t>& newIds,
                                                   std::optional<std::size_t> maxEditLength = {},
                                                   std::optional<std::size_t> knownUpperBound = {});

// The same exploration without any pruning or shortcut; the reference the fast path is checked
// against.
std::optional<std::vector<EditRun>> diffIdsPlain(const std::vector<std::uint32_t>& oldIds,
                                                 const std::vector<std::uint32_t>& newIds,
                                                 std::optional<std::size_t> maxEditLength = {});

std::optional<std::vector<Component>> diffSequences(const std::vector<std::string>& oldItems,
                                                    const std::vector<std::string>& newItems,
                                                    std::optional<std::size_t> maxEditLength = {},
                                                    const ItemComparator& comparator = {});

// Interns both sequences into one id space.
void internBoth(const std::vector<std::string>& a, const std::vector<std::string>& b,
                std::vector<std::uint32_t>& aIds, std::vector<std::uint32_t>& bIds);

// Expands runs into components holding the items (new side's items for equal runs).
std::vector<Component> componentsFromRuns(const std::vector<EditRun>& runs,
                                          const std::vector<std::string>& oldItems,
                                          const std::vector<std::string>& newItems);

}  // namespace quillo::engine
