/*
 * Builds a multi-version overview along the lines of one base version. Each other version is
 * aligned with the base, and mapVersion turns that pair's rows into per-base-line outcomes and
 * insertion ranges keyed by the base line they follow. buildOverview then emits, in base order, an
 * insert row before the first line and, for each base line, a line row followed by its insert row;
 * versions with identical results share a group. findPairChange maps an overview row back to the
 * change index in one pair's alignment rows.
 */
#include "core/engine/overview.h"

#include <map>

#include "core/util/json.h"

namespace quillo::engine {

namespace {

struct LineOutcome {
  // 's' is the default, so a base line absent from the map reads as kept.
  char status = 's';
  std::string newLine;
  std::vector<Segment> mergedSegs;
};

// What one other version did, along the base lines.
struct VersionMap {
  const Side* version = nullptr;
  std::map<std::size_t, LineOutcome> lines;
  std::map<std::int64_t, LineRange> inserts;  // anchor → inserted right lines
};

VersionMap mapVersion(const PairDiff& diff, const Side& version) {
  VersionMap map;
  map.version = &version;
  // The anchor is the left index of the latest row that has one, -1 before any, so additions
  // before the first base line anchor at -1 and others at the base line they follow.
  std::int64_t anchor = -1;
  for (const auto& row : diff.rows) {
    if (row.leftIdx) anchor = static_cast<std::int64_t>(*row.leftIdx);
    switch (row.kind) {
      case 's':
        if (row.leftIdx) map.lines[*row.leftIdx] = LineOutcome{};
        break;
      case 'm': {
        LineOutcome outcome{'m', version.lines[*row.rightIdx], {}};
        if (row.inlineDiff) {
          outcome.mergedSegs = row.inlineDiff->merged;
        } else {
          // Without an inline diff the whole new line becomes one equal segment.
          outcome.mergedSegs = {{'e', outcome.newLine}};
        }
        map.lines[*row.leftIdx] = std::move(outcome);
        break;
      }
      case 'd':
        map.lines[*row.leftIdx] = LineOutcome{'d', {}, {}};
        break;
      case 'a': {
        // The first addition under an anchor opens a one-line range; each later one under the same
        // anchor moves the end past its own right line.
        auto [it, fresh] =
            map.inserts.try_emplace(anchor, LineRange{*row.rightIdx, *row.rightIdx + 1});
        if (!fresh) it->second.end = *row.rightIdx + 1;
        break;
      }
    }
  }
  return map;
}

bool startsWithHeadingMark(std::string_view text) {
  std::size_t hashes = 0;
  while (hashes < text.size() && text[hashes] == '#') ++hashes;
  // One to six '#' followed by a whitespace code point, as in a Markdown heading: "#" alone, "#x"
  // and seven hashes are rejected.
  if (hashes < 1 || hashes > 6 || hashes == text.size()) return false;
  char32_t c;
  nextCodePoint(text, hashes, c);
  return isWhitespace(c);
}

OverviewGroup* findGroup(std::vector<OverviewGroup>& groups, const std::string& key) {
  for (auto& g : groups) {
    if (g.key == key) return &g;
  }
  return nullptr;
}

}  // namespace

Overview buildOverview(const std::vector<Side>& versions, const std::string& baseId) {
  Overview out;
  std::size_t baseAt = 0;
  // When baseId is empty or matches no version, the first version is the base; at() throws when
  // the list is empty.
  for (std::size_t v = 0; v < versions.size(); ++v) {
    if (!baseId.empty() && versions[v].id == baseId) {
      baseAt = v;
      break;
    }
  }
  const Side& base = versions.at(baseAt);
  out.baseId = base.id;
  std::vector<VersionMap> maps;
  for (std::size_t v = 0; v < versions.size(); ++v) {
    if (v == baseAt) continue;
    out.otherIds.push_back(versions[v].id);
    const PairDiff diff = alignVersions(base, versions[v]);
    out.perVersionChangeCount.emplace_back(versions[v].id, diff.changes.size());
    maps.push_back(mapVersion(diff, versions[v]));
  }
  // The prefix is the compact JSON of the base id followed by the other ids, so row keys change
  // whenever the version set or its order does.
  Json prefixArray = Json::array({base.id});
  for (const auto& id : out.otherIds) prefixArray.push_back(id);
  const std::string prefix = dumpCompact(prefixArray);

  auto insertRow = [&](std::int64_t anchor) {
    OverviewRow row;
    row.insert = true;
    row.baseLineIdx = anchor;
    bool all = true;
    // A version with nothing after this anchor is marked 's'; versions inserting the same lines
    // share one group keyed by the JSON of those lines.
    for (const auto& map : maps) {
      const auto it = map.inserts.find(anchor);
      if (it == map.inserts.end()) {
        row.statuses.emplace_back(map.version->id, 's');
        all = false;
        continue;
      }
      row.statuses.emplace_back(map.version->id, 'a');
      row.insertRanges.emplace_back(map.version->id, it->second);
      std::vector<std::string> lines(map.version->lines.begin() + it->second.start,
                                     map.version->lines.begin() + it->second.end);
      const std::string key = dumpCompact(Json(lines));
      if (auto* group = findGroup(row.groups, key)) {
        group->versionIds.push_back(map.version->id);
        continue;
      }
      std::string text;
      for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
      row.groups.push_back({key, 'a', {map.version->id}, std::move(text), std::nullopt});
    }
    // No row is emitted when no version inserts here; all stays true only when every version
    // inserts.
    if (row.insertRanges.empty()) return;
    row.key = prefix + ":ins:" + std::to_string(anchor);
    row.baseText = anchor < 0
                       ? std::string("文首之前，其他版本在此新增")
                       : "基准第 " + std::to_string(anchor + 1) + " 行之后，其他版本在此新增";
    row.changed = true;
    ++out.insertBlockCount;
    if (all) ++out.allChangedCount;
    out.rows.push_back(std::move(row));
  };

  insertRow(-1);
  for (std::size_t t = 0; t < base.lines.size(); ++t) {
    OverviewRow row;
    row.baseLineIdx = static_cast<std::int64_t>(t);
    row.baseText = base.lines[t];
    row.isHeading = startsWithHeadingMark(row.baseText);
    bool anyKept = false;
    for (const auto& map : maps) {
      const auto it = map.lines.find(t);
      const LineOutcome kept;
      const LineOutcome& outcome = it == map.lines.end() ? kept : it->second;
      row.statuses.emplace_back(map.version->id, outcome.status);
      if (outcome.status == 's') {
        anyKept = true;
        continue;
      }
      // Deletions share the key "d|" and modifications are keyed by their new text, so versions
      // that rewrote a line identically land in one group.
      const std::string key = outcome.status == 'd' ? "d|" : "m|" + outcome.newLine;
      if (auto* group = findGroup(row.groups, key)) {
        group->versionIds.push_back(map.version->id);
      } else if (outcome.status == 'd') {
        row.groups.push_back({key, 'd', {map.version->id}, "删除了这一行", std::nullopt});
      } else {
        row.groups.push_back({key, 'm', {map.version->id}, outcome.newLine, outcome.mergedSegs});
      }
    }
    row.changed = !row.groups.empty();
    // An unchanged blank base line gets no row, but the insert row after it is still tried.
    if (row.changed || !isBlank(row.baseText)) {
      if (row.changed) {
        ++out.changedLineCount;
        // allChangedCount also counts line rows where no other version kept the base line.
        if (!anyKept) ++out.allChangedCount;
      }
      row.key = prefix + ":line:" + std::to_string(t);
      out.rows.push_back(std::move(row));
    }
    insertRow(static_cast<std::int64_t>(t));
  }
  return out;
}

std::optional<std::size_t> findPairChange(const OverviewRow& row, const std::string& versionId,
                                          const std::vector<AlignRow>& pairRows) {
  if (!row.insert) {
    if (row.baseLineIdx < 0) return std::nullopt;
    for (const auto& r : pairRows) {
      // A line row maps to the first pair row on the same base line that carries a change index.
      if (r.leftIdx && static_cast<std::int64_t>(*r.leftIdx) == row.baseLineIdx && r.changeIdx) {
        return r.changeIdx;
      }
    }
    return std::nullopt;
  }
  const LineRange* range = nullptr;
  for (const auto& [id, r] : row.insertRanges) {
    if (id == versionId) {
      range = &r;
      break;
    }
  }
  if (range == nullptr) return std::nullopt;
  // An insert row uses this version's own range; the first added pair row inside it gives the
  // change index, which may itself be absent.
  for (const auto& r : pairRows) {
    if (r.kind == 'a' && r.rightIdx && *r.rightIdx >= range->start && *r.rightIdx < range->end) {
      return r.changeIdx;
    }
  }
  return std::nullopt;
}

}  // namespace quillo::engine
