#include "core/engine/align.h"

#include "core/engine/line_ops.h"
#include "core/engine/run_pairing.h"

namespace quillo::engine {

namespace {

// Emits the rows of one run of non-equal operations: each deleted line in order, preceded by
// the added lines that come before its partner; unpaired deleted lines before later additions.
void emitRun(const Side& left, const Side& right, const std::vector<std::size_t>& deleted,
             const std::vector<std::size_t>& added, const CompareOptions& options,
             std::vector<AlignRow>& rows) {
  const auto partner = pairRun(left.lines, right.lines, deleted, added, options);
  std::size_t q = 0;
  for (std::size_t i = 0; i < deleted.size(); ++i) {
    if (partner[i] == kNoPartner) {
      rows.push_back({'d', deleted[i], std::nullopt, std::nullopt, std::nullopt});
      continue;
    }
    for (; q < partner[i]; ++q) {
      rows.push_back({'a', std::nullopt, added[q], std::nullopt, std::nullopt});
    }
    const std::size_t r = added[partner[i]];
    rows.push_back({'m', deleted[i], r, std::nullopt,
                    diffInline(left.lines[deleted[i]], right.lines[r], options)});
    q = partner[i] + 1;
  }
  for (; q < added.size(); ++q) {
    rows.push_back({'a', std::nullopt, added[q], std::nullopt, std::nullopt});
  }
}

// Under ignoreSpace the blank lines left out of the comparison come back as "s" rows; blank
// lines of both sides in one gap are paired in order, the surplus gets one-sided rows.
std::vector<AlignRow> refillBlankLines(const std::vector<AlignRow>& rows, std::size_t leftCount,
                                       std::size_t rightCount) {
  std::vector<AlignRow> out;
  out.reserve(leftCount + rightCount);
  std::size_t i = 0, j = 0;
  auto fill = [&](std::size_t leftBound, std::size_t rightBound) {
    while (i < leftBound || j < rightBound) {
      AlignRow row{'s', std::nullopt, std::nullopt, std::nullopt, std::nullopt};
      if (i < leftBound) row.leftIdx = i++;
      if (j < rightBound) row.rightIdx = j++;
      out.push_back(std::move(row));
    }
  };
  for (const auto& row : rows) {
    fill(row.leftIdx.value_or(i), row.rightIdx.value_or(j));
    out.push_back(row);
    if (row.leftIdx) i = *row.leftIdx + 1;
    if (row.rightIdx) j = *row.rightIdx + 1;
  }
  fill(leftCount, rightCount);
  return out;
}

}  // namespace

PairDiff alignVersions(const Side& left, const Side& right, const CompareOptions& options) {
  const auto ops = diffLineOps(left.lines, right.lines, options);

  std::vector<AlignRow> rows;
  rows.reserve(ops.size());
  std::vector<std::size_t> deleted, added;
  auto flush = [&]() {
    if (deleted.empty() && added.empty()) return;
    emitRun(left, right, deleted, added, options, rows);
    deleted.clear();
    added.clear();
  };
  for (const auto& op : ops) {
    if (op.op == 'e') {
      flush();
      rows.push_back({'s', op.li, op.ri, std::nullopt, std::nullopt});
    } else if (op.op == 'd') {
      deleted.push_back(*op.li);
    } else {
      added.push_back(*op.ri);
    }
  }
  flush();

  if (options.ignoreSpace) rows = refillBlankLines(rows, left.lines.size(), right.lines.size());

  PairDiff diff;
  diff.changes = buildChangeBlocks(rows, left, right, options);
  diff.rows = std::move(rows);
  return diff;
}

}  // namespace quillo::engine
