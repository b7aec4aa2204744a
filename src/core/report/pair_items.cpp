// Items of a line-based pair: one per change block, keyed by the block's signature.
#include <tuple>

#include "core/report/compile.h"
#include "core/util/json.h"

namespace quillo::report {

std::pair<std::string, std::string> itemTexts(const ChangeBlock& block) {
  // sig: [left id, right id, left line index or null, right line index or null].
  const Json sig = Json::parse(block.sig, nullptr, false);
  const bool sigRead = sig.is_array() && sig.size() == 4;
  const bool noLeft = sigRead && sig[2].is_null();
  const bool noRight = sigRead && sig[3].is_null();
  return {noLeft ? std::string() : block.leftText, noRight ? std::string() : block.rightText};
}

std::vector<ReportItem> pairItems(const PairChanges& pair, const Marks& marks) {
  std::vector<ReportItem> items;
  items.reserve(pair.changes.size());
  for (const auto& block : pair.changes) {
    ReportItem item;
    item.key = block.sig;
    item.location = block.lineLabel;
    std::tie(item.before, item.after) = itemTexts(block);
    item.mark = markOf(marks, block.sig);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace quillo::report
