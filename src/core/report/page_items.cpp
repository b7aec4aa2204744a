// Items of a page comparison: for every page pair that is changed, lacks text or failed its
// visual check, the changed line blocks of its two pages (sides "A" and "B", under the page
// comparison's options), or one item for the whole pair when its lines are equal or missing.
// All items of a pair carry the pair's key, so a page counts once however many lines changed.
#include "core/engine/align.h"
#include "core/pixels/pixel_compare.h"
#include "core/report/compile.h"
#include "core/util/json.h"

namespace quillo::report {

namespace {

std::string joinLines(const std::optional<std::vector<std::string>>& lines) {
  std::string out;
  if (!lines) return out;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    if (i > 0) out += '\n';
    out += (*lines)[i];
  }
  return out;
}

std::string pageNumber(const std::optional<std::size_t>& index) {
  return index ? std::to_string(*index + 1) : std::string("?");
}

}  // namespace

std::vector<ReportItem> pageItems(const PageSource& pages, const VersionInfo& left,
                                  const VersionInfo& right, const Marks& marks) {
  std::vector<ReportItem> items;
  for (const auto& pair : pages.changes) {
    const std::string share = pair.changedPixels && *pair.changedPixels > 0
                                  ? pixels::formatPixelShare(*pair.changedPixels, pair.diffPercent)
                                  : std::string();
    std::string label = pair.location + " · " + pair.status;
    if (!share.empty() && !pair.visualChange) label += " · 像素差异 " + share;

    std::vector<engine::ChangeBlock> blocks;
    if (!pair.missingText) {
      const engine::Side before{"A", pair.beforeLines.value_or(std::vector<std::string>{})};
      const engine::Side after{"B", pair.afterLines.value_or(std::vector<std::string>{})};
      blocks = engine::alignVersions(before, after, pages.options).changes;
    }

    const auto add = [&](std::string location, std::string beforeText, std::string afterText) {
      ReportItem item;
      item.key = pair.key;
      item.location = std::move(location);
      item.before = std::move(beforeText);
      item.after = std::move(afterText);
      item.mark = markOf(marks, pair.key);
      items.push_back(std::move(item));
    };
    if (blocks.empty() && pair.visualChange && !pair.missingText) {
      add(label, left.name + " · 第 " + pageNumber(pair.leftIndex) + " 页",
          right.name + " · 第 " + pageNumber(pair.rightIndex) + " 页，" + share + " 的像素不同");
    } else if (blocks.empty()) {
      add(pair.missingText ? label + " · 缺少文字，请核对原件" : label, joinLines(pair.beforeLines),
          joinLines(pair.afterLines));
    } else {
      for (auto& block : blocks) {
        add(label + " · " + block.lineLabel, std::move(block.leftText), std::move(block.rightText));
      }
    }
  }
  return items;
}

}  // namespace quillo::report
