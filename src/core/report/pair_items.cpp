// Items of a line-based pair: one per change block, keyed by the block's signature.
#include "core/report/compile.h"

namespace quillo::report {

std::vector<ReportItem> pairItems(const PairChanges& pair, const Marks& marks) {
  std::vector<ReportItem> items;
  items.reserve(pair.changes.size());
  for (const auto& block : pair.changes) {
    ReportItem item;
    item.key = block.sig;
    item.location = block.lineLabel;
    item.before = block.leftText;
    item.after = block.rightText;
    item.mark = markOf(marks, block.sig);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace quillo::report
