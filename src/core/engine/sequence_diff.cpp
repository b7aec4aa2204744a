#include "core/engine/sequence_diff.h"

#include <algorithm>

#include "core/engine/interner.h"

namespace quillo::engine {

namespace {

// Bounds for pruning an id diff exactly.
//
// Lower bound h(x, y) on the edits still needed from the point where x old and y new items are
// consumed: every remaining old item that never occurs in the new sequence must be deleted and
// every remaining new item absent from the old one inserted, and deletions minus insertions
// equal the difference of the remaining lengths. A snake consumes items present on both sides
// and leaves h unchanged; one edit lowers it by at most one — the consistency the engine needs.
//
// Upper bound U: the length of some valid script, from a linear greedy walk that resynchronises
// on the nearer next occurrence. Any common subsequence bounds the shortest script from above,
// so a poor walk only prunes less.
class IdPruning {
 public:
  IdPruning(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
            std::size_t idCount)
      : n_(static_cast<std::ptrdiff_t>(a.size())), m_(static_cast<std::ptrdiff_t>(b.size())) {
    std::vector<std::uint32_t> inA(idCount, 0), inB(idCount, 0);
    for (auto id : a) ++inA[id];
    for (auto id : b) ++inB[id];
    oldOnly_.assign(a.size() + 1, 0);
    for (std::size_t i = a.size(); i-- > 0;) oldOnly_[i] = oldOnly_[i + 1] + (inB[a[i]] == 0);
    newOnly_.assign(b.size() + 1, 0);
    for (std::size_t j = b.size(); j-- > 0;) newOnly_[j] = newOnly_[j + 1] + (inA[b[j]] == 0);
    shared_ = false;
    for (auto id : a) shared_ = shared_ || inB[id] != 0;

    Occurrences inNew(b, idCount), inOld(a, idCount);
    std::size_t common = std::max(greedyCommon(a, b, inNew, inOld, kUnlimitedJump),
                                  greedyCommon(a, b, inNew, inOld, kShortJump));
    upper_ = a.size() + b.size() - 2 * common;
  }

  bool sharesAnyItem() const { return shared_; }
  void tighten(std::size_t upper) { upper_ = std::min(upper_, upper); }
  std::size_t upperBound() const { return upper_; }
  std::size_t lowerBound(std::ptrdiff_t x, std::ptrdiff_t y) const {
    const std::ptrdiff_t oldOnly = oldOnly_[static_cast<std::size_t>(x)];
    const std::ptrdiff_t newOnly = newOnly_[static_cast<std::size_t>(y)];
    const std::ptrdiff_t surplus = (n_ - x) - (m_ - y);  // deletions minus insertions
    const std::ptrdiff_t inserts =
        std::max({newOnly, oldOnly - surplus, -surplus, std::ptrdiff_t{0}});
    return static_cast<std::size_t>(2 * inserts + surplus);
  }

 private:
  // Positions of each id in one sequence, with a forward-only cursor per id.
  struct Occurrences {
    Occurrences(const std::vector<std::uint32_t>& seq, std::size_t idCount)
        : start(idCount + 1, 0), cursor(idCount, 0) {
      for (auto id : seq) ++start[id + 1];
      for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
      positions.resize(seq.size());
      std::vector<std::size_t> fill(start.begin(), start.end() - 1);
      for (std::size_t i = 0; i < seq.size(); ++i) positions[fill[seq[i]]++] = i;
    }
    void reset() { std::fill(cursor.begin(), cursor.end(), 0); }
    // First position ≥ from, or npos; `from` never decreases between calls for one id.
    std::size_t next(std::uint32_t id, std::size_t from) {
      std::size_t& c = cursor[id];
      const std::size_t begin = start[id], count = start[id + 1] - begin;
      while (c < count && positions[begin + c] < from) ++c;
      return c < count ? positions[begin + c] : npos;
    }
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::vector<std::size_t> start, cursor, positions;
  };

  // Short jumps keep a stray repeated line (a blank line, a brace) from dragging the walk far
  // ahead; unlimited jumps catch large inserted or deleted blocks. The better of both is used.
  static constexpr std::size_t kShortJump = 64;
  static constexpr std::size_t kUnlimitedJump = static_cast<std::size_t>(-1);

  static std::size_t greedyCommon(const std::vector<std::uint32_t>& a,
                                  const std::vector<std::uint32_t>& b, Occurrences& inNew,
                                  Occurrences& inOld, std::size_t maxJump) {
    inNew.reset();
    inOld.reset();
    std::size_t i = 0, j = 0, common = 0;
    while (i < a.size() && j < b.size()) {
      if (a[i] == b[j]) {
        ++common, ++i, ++j;
        continue;
      }
      std::size_t pw = inNew.next(a[i], j), po = inOld.next(b[j], i);
      if (pw != Occurrences::npos && pw - j > maxJump) pw = Occurrences::npos;
      if (po != Occurrences::npos && po - i > maxJump) po = Occurrences::npos;
      if (pw == Occurrences::npos && po == Occurrences::npos) {
        ++i, ++j;
      } else if (po == Occurrences::npos || (pw != Occurrences::npos && pw - j <= po - i)) {
        j = pw;
      } else {
        i = po;
      }
    }
    return common;
  }

  std::ptrdiff_t n_, m_;
  std::vector<std::uint32_t> oldOnly_, newOnly_;
  std::size_t upper_ = 0;
  bool shared_ = false;
};

std::uint32_t maxId(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::uint32_t top = 0;
  for (auto id : a) top = std::max(top, id);
  for (auto id : b) top = std::max(top, id);
  return top;
}

}  // namespace

std::optional<std::vector<EditRun>> diffIdsPlain(const std::vector<std::uint32_t>& oldIds,
                                                 const std::vector<std::uint32_t>& newIds,
                                                 std::optional<std::size_t> maxEditLength) {
  return diffIndexed(
      oldIds.size(), newIds.size(),
      [&](std::size_t i, std::size_t j) { return oldIds[i] == newIds[j]; }, maxEditLength);
}

std::optional<std::vector<EditRun>> diffIds(const std::vector<std::uint32_t>& oldIds,
                                            const std::vector<std::uint32_t>& newIds,
                                            std::optional<std::size_t> maxEditLength) {
  // Small inputs gain nothing from computing bounds.
  if (oldIds.size() + newIds.size() < 64) return diffIdsPlain(oldIds, newIds, maxEditLength);
  return diffIdsBounded(oldIds, newIds, maxEditLength);
}

std::optional<std::vector<EditRun>> diffIdsBounded(const std::vector<std::uint32_t>& oldIds,
                                                   const std::vector<std::uint32_t>& newIds,
                                                   std::optional<std::size_t> maxEditLength,
                                                   std::optional<std::size_t> knownUpperBound) {
  IdPruning pruning(oldIds, newIds, static_cast<std::size_t>(maxId(oldIds, newIds)) + 1);
  if (knownUpperBound) pruning.tighten(*knownUpperBound);
  if (!pruning.sharesAnyItem()) {
    // No item occurs on both sides: every path is a shortest one, and the exploration (removal
    // winning where the neighbours tie) ends with all removals followed by all additions.
    const std::size_t edits = oldIds.size() + newIds.size();
    if (maxEditLength && edits > *maxEditLength) return std::nullopt;
    std::vector<EditRun> runs;
    if (!oldIds.empty()) runs.push_back({oldIds.size(), EditKind::Removed});
    if (!newIds.empty()) runs.push_back({newIds.size(), EditKind::Added});
    return runs;
  }
  return diffIndexed(
      oldIds.size(), newIds.size(),
      [&](std::size_t i, std::size_t j) { return oldIds[i] == newIds[j]; }, maxEditLength, pruning);
}

void internBoth(const std::vector<std::string>& a, const std::vector<std::string>& b,
                std::vector<std::uint32_t>& aIds, std::vector<std::uint32_t>& bIds) {
  Interner interner(a.size() + b.size());
  aIds.resize(a.size());
  bIds.resize(b.size());
  for (std::size_t i = 0; i < a.size(); ++i) aIds[i] = interner.intern(a[i]);
  for (std::size_t j = 0; j < b.size(); ++j) bIds[j] = interner.intern(b[j]);
}

std::vector<Component> componentsFromRuns(const std::vector<EditRun>& runs,
                                          const std::vector<std::string>& oldItems,
                                          const std::vector<std::string>& newItems) {
  std::vector<Component> out;
  out.reserve(runs.size());
  std::size_t oldPos = 0, newPos = 0;
  for (const auto& run : runs) {
    Component c;
    c.count = run.count;
    c.added = run.kind == EditKind::Added;
    c.removed = run.kind == EditKind::Removed;
    if (c.removed) {
      c.value.assign(oldItems.begin() + oldPos, oldItems.begin() + oldPos + run.count);
      oldPos += run.count;
    } else {
      c.value.assign(newItems.begin() + newPos, newItems.begin() + newPos + run.count);
      newPos += run.count;
      if (!c.added) oldPos += run.count;
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::optional<std::vector<Component>> diffSequences(const std::vector<std::string>& oldItems,
                                                    const std::vector<std::string>& newItems,
                                                    std::optional<std::size_t> maxEditLength,
                                                    const ItemComparator& comparator) {
  std::optional<std::vector<EditRun>> runs;
  if (comparator) {
    runs = diffIndexed(
        oldItems.size(), newItems.size(),
        [&](std::size_t i, std::size_t j) { return comparator(oldItems[i], newItems[j]); },
        maxEditLength);
  } else {
    std::vector<std::uint32_t> oldIds, newIds;
    internBoth(oldItems, newItems, oldIds, newIds);
    runs = diffIds(oldIds, newIds, maxEditLength);
  }
  if (!runs) return std::nullopt;
  return componentsFromRuns(*runs, oldItems, newItems);
}

}  // namespace quillo::engine
