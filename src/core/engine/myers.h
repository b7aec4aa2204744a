// File: myers.h
//
// The one sequence-difference engine: Myers' greedy O(ND) algorithm, forward only, with a fixed
// path bookkeeping so that among the many shortest edit scripts the same one is always chosen.
//
// Contract:
// - `diffIndexed(n, m, eq, maxEditLength)` compares an old sequence of n items with a new one of
//   m items through `eq(oldIndex, newIndex)` (always called old first) and answers the script as
//   runs in reading order, or nothing when it needs more than `maxEditLength` insertions plus
//   deletions. Runs are never empty; between two equal runs there is at most one removed run
//   followed by at most one added run.
// - Exploration order: edit lengths D = 1, 2, … and within one D diagonals k = old − new from
//   low to high; on each diagonal the path is extended from the neighbour that has consumed
//   more old items, a removal winning ties; snakes are followed greedily.
// - Paths share their history as a persistent list of runs whose nodes are reference counted
//   and recycled through a free list, so memory stays proportional to the frontier plus the
//   runs still referenced, and the hot loop allocates only when the pool grows.
// - `Pruning` (optional) skips paths that provably cannot take part in the answer: given an
//   upper bound U on the shortest script and a lower bound h on the edits still needed from a
//   point, a path with D + h > U is dropped. h must be consistent (never falls by more than one
//   per edit and not at all along a snake); then every path that the answer depends on, and
//   every comparison that chose it, is unchanged, so the script is identical to the unpruned
//   one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace quillo::engine {

enum class EditKind : std::uint8_t { Equal, Added, Removed };

struct EditRun {
  std::size_t count;
  EditKind kind;
};

namespace detail {

// Reference-counted nodes of the persistent run lists, newest first.
class ChainPool {
 public:
  static constexpr std::uint32_t kNil = std::numeric_limits<std::uint32_t>::max();

  struct Node {
    std::size_t count;
    std::uint32_t prev;
    std::uint32_t refs;
    EditKind kind;
  };

  // A new node holding one reference (the caller's); it takes over one reference to `prev`
  // which the caller must already own or acquire.
  std::uint32_t make(std::size_t count, EditKind kind, std::uint32_t prev) {
    std::uint32_t id;
    if (free_ != kNil) {
      id = free_;
      free_ = nodes_[id].prev;
    } else {
      id = static_cast<std::uint32_t>(nodes_.size());
      nodes_.push_back({});
    }
    nodes_[id] = Node{count, prev, 1, kind};
    return id;
  }
  void acquire(std::uint32_t id) {
    if (id != kNil) ++nodes_[id].refs;
  }
  void release(std::uint32_t id) {
    while (id != kNil && --nodes_[id].refs == 0) {
      const std::uint32_t prev = nodes_[id].prev;
      nodes_[id].prev = free_;
      free_ = id;
      id = prev;
    }
  }
  const Node& operator[](std::uint32_t id) const { return nodes_[id]; }

 private:
  std::vector<Node> nodes_;
  std::uint32_t free_ = kNil;
};

struct Path {
  static constexpr std::ptrdiff_t kAbsent = std::numeric_limits<std::ptrdiff_t>::min();
  std::ptrdiff_t oldPos = kAbsent;  // last consumed old index, −1 before any
  std::uint32_t chain = ChainPool::kNil;
  bool present() const { return oldPos != kAbsent; }
};

}  // namespace detail

// No pruning: every path of the frontier is explored.
struct NoPruning {
  std::size_t upperBound() const { return std::numeric_limits<std::size_t>::max(); }
  std::size_t lowerBound(std::ptrdiff_t /*oldDone*/, std::ptrdiff_t /*newDone*/) const { return 0; }
};

template <class Eq, class Pruning = NoPruning>
std::optional<std::vector<EditRun>> diffIndexed(std::size_t n, std::size_t m, Eq&& eq,
                                                std::optional<std::size_t> maxEditLength,
                                                const Pruning& pruning = Pruning{}) {
  using detail::ChainPool;
  using detail::Path;
  const auto N = static_cast<std::ptrdiff_t>(n);
  const auto M = static_cast<std::ptrdiff_t>(m);
  ChainPool pool;

  // Follows the snake from `path` on diagonal k; a positive run becomes a new equal node that
  // takes over the path's reference to its old head.
  auto snake = [&](Path& path, std::ptrdiff_t k) {
    std::ptrdiff_t oldPos = path.oldPos;
    std::ptrdiff_t newPos = oldPos - k;
    const std::ptrdiff_t start = oldPos;
    while (newPos + 1 < M && oldPos + 1 < N &&
           eq(static_cast<std::size_t>(oldPos + 1), static_cast<std::size_t>(newPos + 1))) {
      ++oldPos;
      ++newPos;
    }
    if (oldPos > start) {
      path.chain = pool.make(static_cast<std::size_t>(oldPos - start), EditKind::Equal, path.chain);
    }
    path.oldPos = oldPos;
    return newPos;
  };

  auto finish = [&](std::uint32_t head) {
    std::vector<EditRun> runs;
    for (std::uint32_t id = head; id != ChainPool::kNil; id = pool[id].prev) {
      runs.push_back({pool[id].count, pool[id].kind});
    }
    return std::vector<EditRun>(runs.rbegin(), runs.rend());
  };

  Path first{-1, ChainPool::kNil};
  const std::ptrdiff_t firstNew = snake(first, 0);
  if (first.oldPos + 1 >= N && firstNew + 1 >= M) return finish(first.chain);

  std::size_t limit = n + m;
  if (maxEditLength && *maxEditLength < limit) limit = *maxEditLength;
  const std::size_t upper = pruning.upperBound();

  // best[k] for diagonals −half−1 … half+1, grown as D grows.
  std::ptrdiff_t half = 1;
  std::vector<Path> best(2 * static_cast<std::size_t>(half) + 3);
  auto slot = [&](std::ptrdiff_t k) -> Path& {
    return best[static_cast<std::size_t>(k + half + 1)];
  };
  slot(0) = first;
  // Diagonals whose slot may be present; every other slot is absent.
  std::ptrdiff_t lo = 0, hi = 0;

  std::ptrdiff_t minK = std::numeric_limits<std::ptrdiff_t>::min();
  std::ptrdiff_t maxK = std::numeric_limits<std::ptrdiff_t>::max();

  for (std::size_t editLength = 1; editLength <= limit; ++editLength) {
    const auto D = static_cast<std::ptrdiff_t>(editLength);
    if (D + 1 > half) {
      const std::ptrdiff_t grown = std::max<std::ptrdiff_t>(2 * half, D + 1);
      std::vector<Path> wider(2 * static_cast<std::size_t>(grown) + 3);
      for (std::ptrdiff_t k = -half - 1; k <= half + 1; ++k) {
        wider[static_cast<std::size_t>(k + grown + 1)] = slot(k);
      }
      best.swap(wider);
      half = grown;
    }
    // Outside [lo − 1, hi + 1] neither neighbour nor the slot itself is present, so visiting
    // such a diagonal would change nothing.
    std::ptrdiff_t from = std::max({minK, -D, lo - 1});
    const std::ptrdiff_t to = std::min({maxK, D, hi + 1});
    if (((from - D) & 1) != 0) ++from;
    if (from > to) {
      if (lo > hi) return std::nullopt;  // the frontier died out (only under pruning)
      continue;
    }
    for (std::ptrdiff_t k = from; k <= to; k += 2) {
      Path removePath = slot(k - 1);
      const Path& addPath = slot(k + 1);
      if (removePath.present()) slot(k - 1) = Path{};  // the reference moves to removePath

      const bool canAdd = addPath.present() && 0 <= addPath.oldPos - k && addPath.oldPos - k < M;
      const bool canRemove = removePath.present() && removePath.oldPos + 1 < N;
      Path& here = slot(k);
      if (!canAdd && !canRemove) {
        pool.release(here.chain);
        here = Path{};
        pool.release(removePath.chain);
        continue;
      }

      Path next;
      const bool fromAdd = !canRemove || (canAdd && removePath.oldPos < addPath.oldPos);
      const Path& base = fromAdd ? addPath : removePath;
      const EditKind kind = fromAdd ? EditKind::Added : EditKind::Removed;
      next.oldPos = base.oldPos + (fromAdd ? 0 : 1);
      const std::uint32_t last = base.chain;
      if (last != ChainPool::kNil && pool[last].kind == kind) {
        pool.acquire(pool[last].prev);
        next.chain = pool.make(pool[last].count + 1, kind, pool[last].prev);
      } else {
        pool.acquire(last);
        next.chain = pool.make(1, kind, last);
      }
      pool.release(removePath.chain);

      if (upper != std::numeric_limits<std::size_t>::max() &&
          editLength + pruning.lowerBound(next.oldPos + 1, next.oldPos - k + 1) > upper) {
        pool.release(here.chain);
        here = Path{};
        pool.release(next.chain);
        continue;
      }

      const std::ptrdiff_t newPos = snake(next, k);
      if (next.oldPos + 1 >= N && newPos + 1 >= M) return finish(next.chain);

      pool.release(here.chain);
      here = next;
      lo = std::min(lo, k);
      hi = std::max(hi, k);
      if (next.oldPos + 1 >= N) maxK = std::min(maxK, k - 1);
      if (newPos + 1 >= M) minK = std::max(minK, k + 1);
    }
    while (lo <= hi && !slot(lo).present()) ++lo;
    while (hi >= lo && !slot(hi).present()) --hi;
  }
  return std::nullopt;
}

}  // namespace quillo::engine
