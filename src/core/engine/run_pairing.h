// File: run_pairing.h
//
// Pairs the deleted lines of one run with the added lines that most plausibly replaced them.
// One non-blank line on each side pair whatever their similarity; otherwise each deleted line,
// in order, takes the first later non-blank added line whose token similarity (of the
// normalised texts) reaches 0.35, so pairs never cross.
//
// Cost: the answer is exact, but candidates are screened with upper bounds first (token counts
// and the multiset overlap, gathered through an inverted token index), so a run where nothing
// pairs does not pay a token diff per deleted×added pair.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/engine/text_rules.h"

namespace quillo::engine {

inline constexpr std::size_t kNoPartner = static_cast<std::size_t>(-1);

// For each entry of `deleted` (indices into `left`) the position in `added` (indices into
// `right`) of its partner, or kNoPartner.
std::vector<std::size_t> pairRun(const std::vector<std::string>& left,
                                 const std::vector<std::string>& right,
                                 const std::vector<std::size_t>& deleted,
                                 const std::vector<std::size_t>& added,
                                 const CompareOptions& options);

}  // namespace quillo::engine
