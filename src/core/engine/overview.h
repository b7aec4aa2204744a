// File: overview.h
//
// The multi-version overview: a table along the base version's lines saying, for each other
// version, whether it kept, modified or deleted each base line and where it inserted lines,
// with versions of one outcome grouped. Built from option-free pair diffs of the base against
// each other version. Row keys start with the compact JSON of [base id, other ids…], so they
// change with the base and with the set or order of versions.
//
// Maps keyed by version id (statuses, insert ranges, change counts) keep the versions' group
// order. `findPairChange` takes an overview row back to the change block of a pair diff.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/align.h"

namespace quillo::engine {

struct LineRange {
  std::size_t start;
  std::size_t end;  // exclusive
};

struct OverviewGroup {
  std::string key;
  char kind;  // 'm', 'd' or 'a'
  std::vector<std::string> versionIds;
  std::string text;
  std::optional<std::vector<Segment>> mergedSegs;
};

struct OverviewRow {
  std::string key;
  bool insert = false;           // type "insert", else "line"
  std::int64_t baseLineIdx = 0;  // the anchor for insert rows (−1 before the first line)
  std::string baseText;
  bool isHeading = false;
  bool changed = false;
  std::vector<std::pair<std::string, char>> statuses;
  std::vector<OverviewGroup> groups;
  std::vector<std::pair<std::string, LineRange>> insertRanges;  // insert rows only
};

struct Overview {
  std::string baseId;
  std::vector<std::string> otherIds;
  std::vector<OverviewRow> rows;
  std::size_t changedLineCount = 0;
  std::size_t insertBlockCount = 0;
  std::size_t allChangedCount = 0;
  std::vector<std::pair<std::string, std::size_t>> perVersionChangeCount;
};

// `versions` must not be empty. The base is the version with `baseId`, or the first one when
// no version has that id.
Overview buildOverview(const std::vector<Side>& versions, const std::string& baseId);

// The change block index for `row` in the pair diff of the base against `versionId`.
std::optional<std::size_t> findPairChange(const OverviewRow& row, const std::string& versionId,
                                          const std::vector<AlignRow>& pairRows);

}  // namespace quillo::engine
