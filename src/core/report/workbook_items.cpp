// Items of a workbook comparison, sheet by sheet: in the grid views one item per cell change
// (keyed by the cell change key) and one structural item per moved row; in the plain text view
// one item per change block of the sheet texts; in every view a structural item for a sheet
// present on one side only.
#include "core/report/compile.h"
#include "core/sheets/compare.h"
#include "core/util/json.h"

namespace quillo::report {

namespace {

sheets::CellEntry entryOf(const CellChange& change) {
  sheets::CellEntry entry;
  entry.before = change.before ? &*change.before : nullptr;
  entry.after = change.after ? &*change.after : nullptr;
  return entry;
}

}  // namespace

std::vector<ReportItem> workbookItems(const WorkbookSource& workbook, const Marks& marks) {
  std::vector<ReportItem> items;
  for (const auto& sheet : workbook.sheets) {
    if (workbook.plainText) {
      for (const auto& block : sheet.textChanges) {
        ReportItem item;
        item.key = block.sig;
        item.location = sheet.name + " · " + block.lineLabel;
        item.before = block.leftText;
        item.after = block.rightText;
        item.mark = markOf(marks, item.key);
        items.push_back(std::move(item));
      }
    } else {
      for (const auto& change : sheet.cells) {
        const auto entry = entryOf(change);
        ReportItem item;
        item.key = sheets::cellChangeKey(workbook.leftId, workbook.rightId, sheet.name, entry);
        item.location = sheet.name + "!" + sheets::cellAddressLabel(entry);
        item.before = sheets::cellValueLabel(entry.before);
        item.after = sheets::cellValueLabel(entry.after);
        item.mark = markOf(marks, item.key);
        items.push_back(std::move(item));
      }
      for (const auto& moved : sheet.movedRows) {
        ReportItem item;
        item.key = dumpCompact(Json::array({"move", sheet.name, moved.fromRow}));
        item.location = sheet.name + " · 行调序";
        item.before = "原第 " + std::to_string(moved.fromRow) + " 行";
        item.after = "新第 " + std::to_string(moved.toRow) + " 行";
        item.structural = true;
        items.push_back(std::move(item));
      }
    }
    if (sheet.status != SheetStatus::Paired) {
      ReportItem item;
      item.key = dumpCompact(Json::array({"sheet", sheet.name}));
      item.location =
          sheet.name + (sheet.status == SheetStatus::Removed ? " · 删除工作表" : " · 新增工作表");
      item.before = sheet.beforeName;
      item.after = sheet.afterName;
      item.structural = true;
      items.push_back(std::move(item));
    }
  }
  return items;
}

}  // namespace quillo::report
