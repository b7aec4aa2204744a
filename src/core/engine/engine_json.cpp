/*
 * Turns engine records into Json trees through the toJson overloads, and writes the pair diff
 * straight into one string through pairDiffText. The tree builders and the append writers must
 * emit the same keys in the same order, because pairDiffText(diff) has to equal
 * dumpCompact(toJson(diff)) byte for byte. A key added on one side must be added on the other.
 * pairDiffText first estimates the size of the answer and reserves it once, then writes the rows,
 * folding unchanged runs in compact mode, and then the blocks.
 */
#include "core/engine/engine_json.h"

#include <cmath>

#include "core/util/json_write.h"

namespace quillo::engine {

namespace {

// An absent index becomes JSON null, never a missing key.
Json nullable(const std::optional<std::size_t>& index) {
  return index ? Json(*index) : Json(nullptr);
}

// Writes one single-character status per version id. If an id repeats, the later status overwrites
// the earlier one.
Json statusMap(const std::vector<std::pair<std::string, char>>& statuses) {
  Json out = Json::object();
  for (const auto& [id, status] : statuses) out[id] = std::string(1, status);
  return out;
}

}  // namespace

Json toJson(const Segment& segment) {
  return Json{{"type", std::string(1, segment.type)}, {"text", segment.text}};
}

Json toJson(const std::vector<Segment>& segments) {
  Json out = Json::array();
  for (const auto& s : segments) out.push_back(toJson(s));
  return out;
}

// This standalone form names the merged list "merged", while a row writes the same list under
// "mergedSegs".
Json toJson(const InlineDiff& diff) {
  return Json{{"segsA", toJson(diff.segsA)},
              {"segsB", toJson(diff.segsB)},
              {"merged", toJson(diff.merged)}};
}

Json toJson(const Component& component) {
  return Json{{"count", component.count},
              {"added", component.added},
              {"removed", component.removed},
              {"value", component.value}};
}

Json toJson(const LineOp& op) {
  return Json{{"op", std::string(1, op.op)}, {"li", nullable(op.li)}, {"ri", nullable(op.ri)}};
}

Json toJson(const AlignRow& row) {
  // The key count matches the keys set below: four fields, plus three segment lists when the row
  // has an inline diff.
  Json out = objectWithRoom(row.inlineDiff ? 7 : 4);
  out["kind"] = std::string(1, row.kind);
  out["leftIdx"] = nullable(row.leftIdx);
  out["rightIdx"] = nullable(row.rightIdx);
  out["changeIdx"] = nullable(row.changeIdx);
  // Only rows with an inline diff get segment keys; in alignVersions these are the "m" rows.
  if (row.inlineDiff) {
    out["segsA"] = toJson(row.inlineDiff->segsA);
    out["segsB"] = toJson(row.inlineDiff->segsB);
    out["mergedSegs"] = toJson(row.inlineDiff->merged);
  }
  return out;
}

Json toJson(const ChangeBlock& block) {
  // Ten is the largest key count; the two snippets are optional.
  Json out = objectWithRoom(10);
  out["index"] = block.index;
  out["kind"] = std::string(1, block.kind);
  out["sig"] = block.sig;
  out["rows"] = block.rows;
  out["leftText"] = block.leftText;
  out["rightText"] = block.rightText;
  out["changeTag"] = block.changeTag;
  // An absent snippet is omitted, while a present empty snippet is written as "".
  if (block.removedSnippet) out["removedSnippet"] = *block.removedSnippet;
  if (block.addedSnippet) out["addedSnippet"] = *block.addedSnippet;
  out["lineLabel"] = block.lineLabel;
  return out;
}

Json toJson(const PairDiff& diff) {
  Json out = objectWithRoom(2);
  Json& rows = out["rows"] = Json::array();
  rows.get_ref<Json::array_t&>().reserve(diff.rows.size());
  for (const auto& row : diff.rows) rows.push_back(toJson(row));
  Json& changes = out["changes"] = Json::array();
  for (const auto& block : diff.changes) changes.push_back(toJson(block));
  return out;
}

namespace {

// The type character goes between quotes as it is, and only the segment text is escaped.
void appendSegments(std::string& out, const std::vector<Segment>& segments) {
  out.push_back('[');
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += "{\"type\":\"";
    out.push_back(segments[i].type);
    out += "\",\"text\":";
    appendJsonString(out, segments[i].text);
    out.push_back('}');
  }
  out.push_back(']');
}

// Writes the same keys, in the same order, as toJson(AlignRow).
void appendRow(std::string& out, const AlignRow& row) {
  out += "{\"kind\":\"";
  out.push_back(row.kind);
  out += "\",\"leftIdx\":";
  appendJsonIndex(out, row.leftIdx);
  out += ",\"rightIdx\":";
  appendJsonIndex(out, row.rightIdx);
  out += ",\"changeIdx\":";
  appendJsonIndex(out, row.changeIdx);
  if (row.inlineDiff) {
    out += ",\"segsA\":";
    appendSegments(out, row.inlineDiff->segsA);
    out += ",\"segsB\":";
    appendSegments(out, row.inlineDiff->segsB);
    out += ",\"mergedSegs\":";
    appendSegments(out, row.inlineDiff->merged);
  }
  out.push_back('}');
}

// Writes the same keys, in the same order, as toJson(ChangeBlock), including leaving out absent
// snippets.
void appendBlock(std::string& out, const ChangeBlock& block) {
  out += "{\"index\":";
  appendJsonNumber(out, block.index);
  out += ",\"kind\":\"";
  out.push_back(block.kind);
  out += "\",\"sig\":";
  appendJsonString(out, block.sig);
  out += ",\"rows\":[";
  for (std::size_t i = 0; i < block.rows.size(); ++i) {
    if (i > 0) out.push_back(',');
    appendJsonNumber(out, block.rows[i]);
  }
  out += "],\"leftText\":";
  appendJsonString(out, block.leftText);
  out += ",\"rightText\":";
  appendJsonString(out, block.rightText);
  out += ",\"changeTag\":";
  appendJsonString(out, block.changeTag);
  if (block.removedSnippet) {
    out += ",\"removedSnippet\":";
    appendJsonString(out, *block.removedSnippet);
  }
  if (block.addedSnippet) {
    out += ",\"addedSnippet\":";
    appendJsonString(out, *block.addedSnippet);
  }
  out += ",\"lineLabel\":";
  appendJsonString(out, block.lineLabel);
  out.push_back('}');
}

// How many "s" rows from `start` on have both indices, each one past the row before: the
// rows a compact answer writes as one [leftIdx, rightIdx, count] run.
std::size_t sameRun(const std::vector<AlignRow>& rows, std::size_t start) {
  const auto& first = rows[start];
  // A row that is not unchanged, or that lacks an index, starts no run. The caller then writes it
  // as an object.
  if (first.kind != 's' || !first.leftIdx || !first.rightIdx) return 0;
  std::size_t n = 1;
  while (start + n < rows.size()) {
    const auto& row = rows[start + n];
    // Comparing an absent optional index with a number gives "not equal", so a refilled blank line
    // ends the run. Example: s(0,0) s(1,1) s(2,3) gives 2, because the third right index is 3, not
    // 2.
    if (row.kind != 's' || row.leftIdx != *first.leftIdx + n || row.rightIdx != *first.rightIdx + n)
      break;
    ++n;
  }
  return n;
}

}  // namespace

std::string pairDiffText(const PairDiff& diff, bool compact) {
  // Room for the whole text at once: a big answer grown by steps would, for a moment, be held
  // twice. An unchanged row takes at most 72 bytes; segments and blocks add their texts.
  std::size_t bytes = 32;
  for (const auto& row : diff.rows) {
    bytes += 72;
    if (!row.inlineDiff) continue;
    for (const auto* list :
         {&row.inlineDiff->segsA, &row.inlineDiff->segsB, &row.inlineDiff->merged})
      for (const auto& segment : *list) bytes += 32 + segment.text.size() + segment.text.size() / 8;
  }
  for (const auto& block : diff.changes) {
    const std::size_t texts = block.leftText.size() + block.rightText.size() + block.sig.size() +
                              block.removedSnippet.value_or("").size() +
                              block.addedSnippet.value_or("").size() + block.lineLabel.size();
    // Each block counts a fixed 192 bytes, its texts plus an eighth, and 12 bytes per row
    // position.
    bytes += 192 + texts + texts / 8 + 12 * block.rows.size();
  }
  std::string out;
  out.reserve(bytes);
  out += "{\"rows\":[";
  // The index advances by a whole run in compact mode, not always by one.
  for (std::size_t i = 0; i < diff.rows.size();) {
    if (i > 0) out.push_back(',');
    // Outside compact mode the run is always 0, so every row is written as a full object.
    const std::size_t run = compact ? sameRun(diff.rows, i) : 0;
    if (run == 0) {
      appendRow(out, diff.rows[i]);
      ++i;
      continue;
    }
    out.push_back('[');
    appendJsonNumber(out, *diff.rows[i].leftIdx);
    out.push_back(',');
    appendJsonNumber(out, *diff.rows[i].rightIdx);
    out.push_back(',');
    appendJsonNumber(out, run);
    out.push_back(']');
    // Skips the rows just written as one range. The row positions that blocks list still count
    // every expanded row.
    i += run;
  }
  out += "],\"changes\":[";
  for (std::size_t i = 0; i < diff.changes.size(); ++i) {
    if (i > 0) out.push_back(',');
    appendBlock(out, diff.changes[i]);
  }
  out += "]}";
  return out;
}

Json toJson(const Overview& overview) {
  Json rows = Json::array();
  for (const auto& row : overview.rows) {
    Json groups = Json::array();
    for (const auto& g : row.groups) {
      Json group{{"key", g.key},
                 {"kind", std::string(1, g.kind)},
                 {"versionIds", g.versionIds},
                 {"text", g.text}};
      // A group has a mergedSegs key only when it carries segments.
      if (g.mergedSegs) group["mergedSegs"] = toJson(*g.mergedSegs);
      groups.push_back(std::move(group));
    }
    Json r{{"key", row.key},
           {"type", row.insert ? "insert" : "line"},
           {"baseLineIdx", row.baseLineIdx},
           {"baseText", row.baseText},
           {"isHeading", row.isHeading},
           {"changed", row.changed},
           {"statuses", statusMap(row.statuses)},
           {"groups", std::move(groups)}};
    // Only insert rows carry insertRanges, one start/end pair per version id.
    if (row.insert) {
      Json ranges = Json::object();
      for (const auto& [id, range] : row.insertRanges)
        ranges[id] = Json{{"start", range.start}, {"end", range.end}};
      r["insertRanges"] = std::move(ranges);
    }
    rows.push_back(std::move(r));
  }
  Json counts = Json::object();
  for (const auto& [id, n] : overview.perVersionChangeCount) counts[id] = n;
  Json out = objectWithRoom(7);
  out["baseId"] = overview.baseId;
  out["otherIds"] = overview.otherIds;
  out["rows"] = std::move(rows);
  out["changedLineCount"] = overview.changedLineCount;
  out["insertBlockCount"] = overview.insertBlockCount;
  out["allChangedCount"] = overview.allChangedCount;
  out["perVersionChangeCount"] = std::move(counts);
  return out;
}

Json toJson(const Redline& redline) {
  Json blocks = Json::array();
  for (const auto& b : redline.blocks) {
    Json block{{"level", b.level},
               {"segments", toJson(b.segments)},
               {"change", b.change ? Json(*b.change) : Json(nullptr)}};
    if (b.paragraph) block["paragraph"] = *b.paragraph;
    blocks.push_back(std::move(block));
  }
  Json out = objectWithRoom(4);
  out["missing"] = redline.missing;
  out["blocks"] = std::move(blocks);
  out["available"] = redline.available;
  out["groups"] = redline.groups;
  return out;
}

Json numberToJson(double value) {
  // Finite whole values below 9e15 in magnitude become int64, so 3.0 prints as 3. That bound is
  // below 2^53, so each such value converts exactly. Fractions, NaN and infinities stay double.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15) {
    return Json(static_cast<std::int64_t>(value));
  }
  return Json(value);
}

}  // namespace quillo::engine
