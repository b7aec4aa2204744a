/*
 * Builds the per-line operation list. Each side's participating lines are collected, then interned
 * (normalised copies under any option, the original lines otherwise), compared by diffIds, and the
 * runs are expanded one line at a time. Participant lists map positions in the compared sequence
 * back to original indices, so blank lines skipped under ignoreSpace leave gaps rather than
 * shifting indices.
 */
#include "core/engine/line_ops.h"

#include "core/engine/interner.h"
#include "core/engine/sequence_diff.h"

namespace quillo::engine {

namespace {

// The participating lines of one side: their original indices and their compared ids.
struct Participants {
  std::vector<std::size_t> index;
  std::vector<std::uint32_t> ids;
};

void collect(const std::vector<std::string>& lines, const CompareOptions& options,
             std::vector<std::string>& normalisedStore, Participants& out) {
  out.index.reserve(lines.size());
  out.ids.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A skipped blank line never receives an id and never appears in an operation.
    if (options.ignoreSpace && isBlank(lines[i])) continue;
    out.index.push_back(i);
    if (options.any()) {
      // normalisedStore grows in step with out.index, so position k in both refers to the same
      // line.
      normalisedStore.push_back(normalizeForCompare(lines[i], options));
    }
  }
}

}  // namespace

std::vector<LineOp> diffLineOps(const std::vector<std::string>& left,
                                const std::vector<std::string>& right,
                                const CompareOptions& options) {
  Interner interner(left.size() + right.size());
  std::vector<std::string> leftNorm, rightNorm;
  Participants l, r;
  collect(left, options, leftNorm, l);
  collect(right, options, rightNorm, r);
  // The interner borrows its texts, so interning waits until the stores stop growing.
  for (std::size_t i = 0; i < l.index.size(); ++i) {
    l.ids.push_back(interner.intern(options.any() ? leftNorm[i] : left[l.index[i]]));
  }
  for (std::size_t j = 0; j < r.index.size(); ++j) {
    r.ids.push_back(interner.intern(options.any() ? rightNorm[j] : right[r.index[j]]));
  }

  const auto runs = diffIds(l.ids, r.ids);  // uncapped: always answers
  std::vector<LineOp> ops;
  ops.reserve(l.index.size() + r.ids.size());
  std::size_t i = 0, j = 0;
  // i and j are positions in the participant lists, not original indices; an equal run advances
  // both, a removal only i, an addition only j.
  for (const auto& run : *runs) {
    for (std::size_t t = 0; t < run.count; ++t) {
      switch (run.kind) {
        case EditKind::Equal:
          ops.push_back({'e', l.index[i++], r.index[j++]});
          break;
        case EditKind::Removed:
          ops.push_back({'d', l.index[i++], std::nullopt});
          break;
        case EditKind::Added:
          ops.push_back({'a', std::nullopt, r.index[j++]});
          break;
      }
    }
  }
  return ops;
}

}  // namespace quillo::engine
