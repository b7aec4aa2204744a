#include "core/engine/engine_json.h"

#include <cmath>

namespace quillo::engine {

namespace {

Json nullable(const std::optional<std::size_t>& index) {
  return index ? Json(*index) : Json(nullptr);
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
  Json out{{"kind", std::string(1, row.kind)},
           {"leftIdx", nullable(row.leftIdx)},
           {"rightIdx", nullable(row.rightIdx)},
           {"changeIdx", nullable(row.changeIdx)}};
  if (row.inlineDiff) {
    out["segsA"] = toJson(row.inlineDiff->segsA);
    out["segsB"] = toJson(row.inlineDiff->segsB);
    out["mergedSegs"] = toJson(row.inlineDiff->merged);
  }
  return out;
}

Json toJson(const ChangeBlock& block) {
  Json out{{"index", block.index},
           {"kind", std::string(1, block.kind)},
           {"sig", block.sig},
           {"rows", block.rows},
           {"leftText", block.leftText},
           {"rightText", block.rightText},
           {"changeTag", block.changeTag}};
  if (block.removedSnippet) out["removedSnippet"] = *block.removedSnippet;
  if (block.addedSnippet) out["addedSnippet"] = *block.addedSnippet;
  out["lineLabel"] = block.lineLabel;
  return out;
}

Json toJson(const PairDiff& diff) {
  Json rows = Json::array(), changes = Json::array();
  for (const auto& row : diff.rows) rows.push_back(toJson(row));
  for (const auto& block : diff.changes) changes.push_back(toJson(block));
  return Json{{"rows", std::move(rows)}, {"changes", std::move(changes)}};
}

Json numberToJson(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15) {
    return Json(static_cast<std::int64_t>(value));
  }
  return Json(value);
}

}  // namespace quillo::engine
