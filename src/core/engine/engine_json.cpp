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
  Json out = objectWithRoom(row.inlineDiff ? 7 : 4);
  out["kind"] = std::string(1, row.kind);
  out["leftIdx"] = nullable(row.leftIdx);
  out["rightIdx"] = nullable(row.rightIdx);
  out["changeIdx"] = nullable(row.changeIdx);
  if (row.inlineDiff) {
    out["segsA"] = toJson(row.inlineDiff->segsA);
    out["segsB"] = toJson(row.inlineDiff->segsB);
    out["mergedSegs"] = toJson(row.inlineDiff->merged);
  }
  return out;
}

Json toJson(const ChangeBlock& block) {
  Json out = objectWithRoom(10);
  out["index"] = block.index;
  out["kind"] = std::string(1, block.kind);
  out["sig"] = block.sig;
  out["rows"] = block.rows;
  out["leftText"] = block.leftText;
  out["rightText"] = block.rightText;
  out["changeTag"] = block.changeTag;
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

Json numberToJson(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15) {
    return Json(static_cast<std::int64_t>(value));
  }
  return Json(value);
}

}  // namespace quillo::engine
