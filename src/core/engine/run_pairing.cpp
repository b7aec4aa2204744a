/*
 * Pairs a run's deleted lines with its added lines. One non-blank line per side pairs at once, and
 * a side with none pairs nothing. Otherwise every line is normalised and tokenised through one
 * interner, and an inverted index maps token ids to the added lines holding them. Each deleted
 * line, in order, then bounds its overlap with each later added line before running the exact
 * token diff. Cursor p, just past the last partner, keeps pairs from crossing.
 */
#include "core/engine/run_pairing.h"

#include <algorithm>

#include "core/engine/inline_diff.h"
#include "core/engine/interner.h"
#include "core/engine/sequence_diff.h"

namespace quillo::engine {

namespace {

// The pairing threshold on tokenSimilarity.
constexpr double kPairThreshold = 0.35;

// Tokens listed by more added lines than this are screened by a count bound instead of walking
// their postings, which keeps one deleted line's screening near-linear in the run.
constexpr std::size_t kFrequentPostings = 64;

// Blank lines keep no tokens; counts holds each distinct id once with its multiplicity, sorted by
// id.
struct TokenLine {
  bool blank = true;
  std::vector<std::uint32_t> ids;                               // in reading order
  std::vector<std::pair<std::uint32_t, std::uint32_t>> counts;  // distinct id → count, sorted
};

// Sorts a copy of the ids and run-length counts it: ids [5,2,5] give counts {(2,1),(5,2)}.
TokenLine tokenise(const std::string& normalised, bool blank, Interner& interner) {
  TokenLine line;
  line.blank = blank;
  if (blank) return line;
  for (auto token : splitInlineTokens(normalised)) line.ids.push_back(interner.intern(token));
  std::vector<std::uint32_t> sorted = line.ids;
  std::sort(sorted.begin(), sorted.end());
  for (auto id : sorted) {
    if (!line.counts.empty() && line.counts.back().first == id) {
      ++line.counts.back().second;
    } else {
      line.counts.push_back({id, 1});
    }
  }
  return line;
}

// Tests 2·common/(ta+tb) against the threshold: common 2 with lengths 5 and 6 gives 4/11 ≈ 0.36,
// which pairs.
bool reaches(std::size_t common, std::size_t ta, std::size_t tb) {
  return 2.0 * static_cast<double>(common) / static_cast<double>(ta + tb) >= kPairThreshold;
}

// The Equal runs of the token diff add up to the longest common token subsequence, which is the
// common count used by reaches.
bool similarEnough(const TokenLine& d, const TokenLine& a) {
  std::size_t equal = 0;
  const auto runs = diffIds(d.ids, a.ids);  // uncapped: always answers
  for (const auto& run : *runs) {
    if (run.kind == EditKind::Equal) equal += run.count;
  }
  return reaches(equal, d.ids.size(), a.ids.size());
}

}  // namespace

std::vector<std::size_t> pairRun(const std::vector<std::string>& left,
                                 const std::vector<std::string>& right,
                                 const std::vector<std::size_t>& deleted,
                                 const std::vector<std::size_t>& added,
                                 const CompareOptions& options) {
  std::vector<std::size_t> partner(deleted.size(), kNoPartner);
  // soleD and soleA keep the last non-blank index seen, which is the only one when the count is 1.
  std::size_t soleD = kNoPartner, soleA = kNoPartner, nonBlankD = 0, nonBlankA = 0;
  for (std::size_t i = 0; i < deleted.size(); ++i) {
    if (!isBlank(left[deleted[i]])) ++nonBlankD, soleD = i;
  }
  for (std::size_t k = 0; k < added.size(); ++k) {
    if (!isBlank(right[added[k]])) ++nonBlankA, soleA = k;
  }
  // Exactly one non-blank line on each side pair regardless of similarity.
  if (nonBlankD == 1 && nonBlankA == 1) {
    partner[soleD] = soleA;
    return partner;
  }
  if (nonBlankD == 0 || nonBlankA == 0) return partner;

  // Normalised texts first: the interner borrows them.
  std::vector<std::string> dText(deleted.size()), aText(added.size());
  for (std::size_t i = 0; i < deleted.size(); ++i) {
    dText[i] = normalizeForCompare(left[deleted[i]], options);
  }
  for (std::size_t k = 0; k < added.size(); ++k) {
    aText[k] = normalizeForCompare(right[added[k]], options);
  }
  Interner interner;
  std::vector<TokenLine> dLines, aLines;
  dLines.reserve(deleted.size());
  aLines.reserve(added.size());
  for (std::size_t i = 0; i < deleted.size(); ++i) {
    dLines.push_back(tokenise(dText[i], isBlank(left[deleted[i]]), interner));
  }
  for (std::size_t k = 0; k < added.size(); ++k) {
    aLines.push_back(tokenise(aText[k], isBlank(right[added[k]]), interner));
  }

  // Inverted index over the added lines: token → (position, count), positions ascending.
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> postings(interner.size());
  for (std::size_t k = 0; k < aLines.size(); ++k) {
    for (const auto& [id, count] : aLines[k].counts) {
      postings[id].push_back({static_cast<std::uint32_t>(k), count});
    }
  }
  std::vector<std::uint32_t> frequentCount(aLines.size(), 0);  // tokens of frequent ids per line
  for (std::size_t k = 0; k < aLines.size(); ++k) {
    for (const auto& [id, count] : aLines[k].counts) {
      if (postings[id].size() > kFrequentPostings) frequentCount[k] += count;
    }
  }
  // Per-token cursors only move forward; since p never decreases, postings before p are skipped
  // once across all deleted lines.
  std::vector<std::size_t> cursor(interner.size(), 0);
  // rareOverlap holds, for the current deleted line, the exact multiset overlap through rare
  // tokens with each added line; touched lists the entries to reset.
  std::vector<std::uint32_t> rareOverlap(aLines.size(), 0);
  std::vector<std::uint32_t> touched;

  std::size_t p = 0;
  // Once p passes the last added line, the remaining deleted lines keep kNoPartner.
  for (std::size_t i = 0; i < dLines.size() && p < aLines.size(); ++i) {
    const TokenLine& d = dLines[i];
    if (d.blank) continue;
    // Exact overlap over rare tokens; frequent ones are bounded by their total count.
    std::uint32_t frequentD = 0;
    for (const auto& [id, count] : d.counts) {
      const auto& list = postings[id];
      if (list.size() > kFrequentPostings) {
        frequentD += count;
        continue;
      }
      std::size_t& c = cursor[id];
      while (c < list.size() && list[c].first < p) ++c;
      for (std::size_t e = c; e < list.size(); ++e) {
        const auto k = list[e].first;
        if (rareOverlap[k] == 0) touched.push_back(k);
        // A shared token contributes the smaller of its two counts to the multiset overlap.
        rareOverlap[k] += std::min(count, list[e].second);
      }
    }
    const std::size_t td = d.ids.size();
    for (std::size_t k = p; k < aLines.size(); ++k) {
      const TokenLine& a = aLines[k];
      if (a.blank) continue;
      const std::size_t ta = a.ids.size();
      // The common subsequence cannot exceed the multiset overlap or the shorter line. If this
      // bound fails the threshold, the exact diff would fail too, so skipping changes no answer.
      // Example: lengths 10 and 10 with bound 3 give 6/20 = 0.3, so the line is skipped.
      const std::size_t bound = std::min<std::size_t>(
          rareOverlap[k] + std::min(frequentD, frequentCount[k]), std::min(td, ta));
      if (!reaches(bound, td, ta)) continue;
      if (similarEnough(d, a)) {
        partner[i] = k;
        // Later deleted lines consider only added lines after this partner, so pairs never cross.
        p = k + 1;
        break;
      }
    }
    // Resetting only touched entries keeps the per-line cost proportional to the overlap found
    // rather than to the number of added lines.
    for (auto k : touched) rareOverlap[k] = 0;
    touched.clear();
  }
  return partner;
}

}  // namespace quillo::engine
