/*
 * Turns an xlsx package into a list of sheets whose cells hold typed display strings. readXlsx
 * opens the package and parses the workbook part for its sheet list and date system. It reads the
 * shared strings and the date flags of the cell styles once, then passes them with one cell
 * counter to readSheetData for each worksheet in workbook order. Sheet and shared-string parts are
 * consumed token by token as they inflate, so only the current row, cell or item is held. Each
 * sheet is then sorted, its repeated rows and cells merged, its array ranges filled in and its
 * empty stubs dropped, in that order.
 */
#include "core/intake/workbook_xlsx.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/intake/workbook_values.h"
#include "core/ooxml/ooxml_package.h"
#include "core/ooxml/xml_scan.h"
#include "core/util/utf8.h"

namespace quillo::intake {
namespace {

using sheets::Cell;
using sheets::CellType;
using sheets::Row;
using sheets::Sheet;

// Only the exact strings "1" and "true" count; an absent attribute has an empty value and so reads
// as false.
bool truthy(const pugi::xml_attribute& a) {
  const std::string_view v = a.value();
  return v == "1" || v == "true";
}

// OOXML escapes characters XML cannot hold as _xHHHH_ (a carriage return is _x000D_, a literal
// "_x" sequence is written _x005F_x…).
std::string unescapeText(std::string_view text) {
  // Text without any "_x" is copied unchanged, which skips the scan for most strings.
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A sequence is decoded only when it has four hex digits and a closing underscore, all inside
    // the text; otherwise its characters are copied as they are.
    if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_' &&
        std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i + 2),
                    text.begin() + static_cast<std::ptrdiff_t>(i + 6),
                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
      const auto code =
          static_cast<char32_t>(std::stoul(std::string(text.substr(i + 2, 4)), nullptr, 16));
      appendUtf8(out, code);
      // Seven characters are consumed: "_x", four digits and "_". For example "A_x000D_B" becomes
      // A, a carriage return, then B.
      i += 7;
      continue;
    }
    out.push_back(text[i++]);
  }
  return out;
}

// Date flags by cell style index (cellXfs order).
std::vector<bool> dateStyles(ooxml::ZipPackage& package, const std::string& workbookPart) {
  std::vector<bool> out;
  // With no styles part, or one that fails to parse, the result is empty, and then no numeric cell
  // is treated as a date by its style.
  auto part = ooxml::findRelatedPart(package, workbookPart, "styles");
  if (!part || !package.contains(*part)) return out;
  auto xml = ooxml::parsePartXml(package, *part);
  if (!xml) return out;
  const auto root = (*xml)->document_element();
  std::unordered_map<unsigned, bool> custom;
  for (const auto& fmt : ooxml::firstChild(root, "numFmts").children()) {
    if (ooxml::localName(fmt) != "numFmt") continue;
    // Custom formats are keyed by id, so a custom numFmt decides for its id ahead of the built-in
    // table.
    custom[fmt.attribute("numFmtId").as_uint()] =
        isDateFormatCode(fmt.attribute("formatCode").value());
  }
  for (const auto& xf : ooxml::firstChild(root, "cellXfs").children()) {
    if (ooxml::localName(xf) != "xf") continue;
    const unsigned id = xf.attribute("numFmtId").as_uint();
    const auto it = custom.find(id);
    // The position in cellXfs is the index that a cell's s attribute refers to, so the vector is
    // filled in document order.
    out.push_back(it != custom.end() ? it->second : isBuiltinDateFormat(id));
  }
  return out;
}

// "2024-03-01", "2024-03-01T10:20:30", with optional fraction and Z, as UTC with milliseconds.
std::optional<std::string> isoDate(std::string_view v) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  char tail[8] = {};
  const std::string text(v);
  const int n =
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%7s", &y, &mo, &d, &h, &mi, &s, tail);
  // Three fields mean a date alone, and five or more mean a date with a time. "2024-03-01" gives
  // "2024-03-01T00:00:00.000Z", while four fields (an hour but no minute) are rejected.
  if (n != 3 && n < 5) return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s < 0 || s >= 61)
    return std::nullopt;
  // Seconds are rounded to whole milliseconds. For example 30.5 becomes 30500, printed as
  // "30.500".
  const auto ms = static_cast<long long>(std::llround(s * 1000));
  char out[96];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02lld.%03lldZ", y, mo, d, h, mi,
                ms / 1000, ms % 1000);
  return std::string(out);
}

// A multi-cell array formula range: its bounds with top not above bottom and left not after right,
// the text as written, and the anchor cell that holds the formula.
struct ArrayRange {
  std::string text;  // as written, "C1:C3"
  std::uint32_t top, left, bottom, right;
  std::uint32_t anchorRow, anchorColumn;
};

// A reference without a colon is a range of one cell. The corners are reordered, so "C3:A1" gives
// top 1, left A, bottom 3, right C. Only the bounds are set here.
bool parseRange(std::string_view ref, ArrayRange& out) {
  const auto colon = ref.find(':');
  std::uint32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  if (!parseCellReference(ref.substr(0, colon), c1, r1)) return false;
  if (colon == std::string_view::npos) {
    c2 = c1;
    r2 = r1;
  } else if (!parseCellReference(ref.substr(colon + 1), c2, r2)) {
    return false;
  }
  out.top = std::min(r1, r2);
  out.bottom = std::max(r1, r2);
  out.left = std::min(c1, c2);
  out.right = std::max(c1, c2);
  return true;
}

// cellBudget is a reference, so every sheet read with the same context draws on one count.
struct SheetContext {
  const SharedStrings& strings;
  const std::vector<bool>& dateStyle;
  bool date1904;
  std::size_t& cellBudget;
};

// A cell as the sheet part writes it, before its type and value are worked out.
struct RawCell {
  // hasRef tells a missing r attribute apart from an empty one. The has* flags record which child
  // elements appeared, even when empty.
  bool hasRef = false;
  std::string ref, t, fKind, fRef, fSi, fText, vText, isText;
  unsigned style = 0;
  bool hasF = false, hasV = false, hasIs = false;
};

// The sheet's rows from its part, parsed as the part inflates (a sheet of a million cells is
// held neither as a tree nor as text); false when the part's root is no worksheet (a dialog
// sheet), or a reason.
Result<bool> readSheetData(ooxml::ZipPackage& package, const std::string& part,
                           const SheetContext& context, Sheet& sheet) {
  struct SharedMaster {
    std::string text;
    std::uint32_t row, column;
  };
  // Shared formula masters keyed by their si value, along with the row and column each was written
  // at.
  std::unordered_map<std::string, SharedMaster> shared;
  std::vector<ArrayRange> arrays;
  std::uint32_t previousRow = 0;
  Row row;
  // The row's cells as they come; each row keeps an exact-size copy (a vector grown cell by
  // cell holds up to twice the room, which a million cells feel).
  std::vector<Cell> rowCells;
  // Starts each row at -1, so the first cell without a reference lands in column 0.
  std::int64_t previousColumn = -1;

  auto addCell = [&](const RawCell& c) -> Result<Unit> {
    std::uint32_t column = 0;
    // The column comes from the reference, while the row is always the enclosing row's number. A
    // cell without r takes the column after the previous cell.
    if (c.hasRef) {
      std::uint32_t cellRow = 0;
      if (!parseCellReference(c.ref, column, cellRow)) return fail("bad cell reference");
    } else {
      if (previousColumn + 1 >= sheets::kMaxColumns) return fail("column out of range");
      column = static_cast<std::uint32_t>(previousColumn + 1);
    }
    previousColumn = column;

    Cell cell;
    cell.column = column;
    bool has = false;
    const std::string_view t = c.t;
    if (c.hasF) {
      const std::string_view kind = c.fKind;
      std::string text = c.fText;
      if (kind == "shared") {
        const std::string& si = c.fSi;
        if (!text.empty()) {
          // A cell with formula text under an si becomes that group's master. A later master with
          // the same si replaces the earlier one.
          shared[si] = {text, row.number, column};
        } else if (const auto it = shared.find(si); it != shared.end()) {
          // A follower without text gets the master's formula shifted by the distance between
          // them. A master at row 2, column 1 and a follower at row 3, column 1 give shifts of 1
          // and 0.
          text =
              shiftFormula(it->second.text, static_cast<std::int64_t>(row.number) - it->second.row,
                           static_cast<std::int64_t>(column) - it->second.column);
        }
      }
      if (!text.empty()) {
        cell.type = CellType::Formula;
        cell.value = "=" + text;
        has = true;
        // The anchor shows its range after the formula, as "=SUM(A1:A3) [C1:C3]".
        if (kind == "array") {
          ArrayRange range;
          const std::string& ref = c.fRef;
          if (!ref.empty()) {
            cell.value += " [" + ref + "]";
            if (parseRange(ref, range)) {
              range.text = ref;
              range.anchorRow = row.number;
              range.anchorColumn = column;
              // A range of one cell has no other cells to mark, so it is not kept.
              if (range.top != range.bottom || range.left != range.right) arrays.push_back(range);
            }
          }
        }
      }
    }
    if (!has) {
      if (t == "inlineStr") {
        if (c.hasIs) {
          cell.value = unescapeText(c.isText);
          has = true;
        }
      } else if (c.hasV) {
        const std::string_view value = c.vText;
        // The index must parse as a number and fall below the count of shared strings. A workbook
        // without a shared strings part therefore fails on any t="s" cell.
        if (t == "s") {
          std::size_t index = 0;
          const auto parsed = std::from_chars(value.data(), value.data() + value.size(), index);
          if (parsed.ec != std::errc() || index >= context.strings.size())
            return fail("shared string index out of range");
          cell.value = context.strings.at(index);
          has = true;
        } else if (t == "str") {
          cell.value = unescapeText(value);
          has = true;
        } else if (t == "b") {
          cell.type = CellType::Boolean;
          cell.value = value == "1" || value == "true" ? "TRUE" : "FALSE";
          has = true;
        } else if (t == "e") {
          cell.type = CellType::Error;
          cell.value = std::string(value);
          has = true;
        } else if (t == "d") {
          if (auto iso = isoDate(value)) {
            cell.type = CellType::Date;
            cell.value = std::move(*iso);
          } else {
            cell.value = std::string(value);
          }
          has = true;
        } else {
          double number = 0;
          // from_chars does not accept a leading plus sign, so the sign is skipped before parsing.
          const auto begin = value.data() + (value.starts_with('+') ? 1 : 0);
          const auto parsed = std::from_chars(begin, value.data() + value.size(), number);
          // A value that is not wholly a number is kept as text. An empty value leaves the cell
          // without content.
          if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size()) {
            if (!value.empty()) {
              cell.value = std::string(value);
              has = true;
            }
          } else {
            const auto style = c.style;
            std::optional<std::string> date;
            // A style index beyond the cellXfs list is treated as not a date. serialToIsoDate can
            // still return nothing, and then the number is kept.
            if (style < context.dateStyle.size() && context.dateStyle[style])
              date = serialToIsoDate(number, context.date1904);
            if (date) {
              cell.type = CellType::Date;
              cell.value = std::move(*date);
            } else {
              cell.type = CellType::Number;
              cell.value = formatNumber(number);
            }
            has = true;
          }
        }
      }
    }
    // A cell with no content still uses budget and still marks its column as taken.
    if (!has) {
      // An empty cell may still sit inside an array range; it is kept as a stub until the
      // ranges are known.
      cell.type = CellType::Formula;
      cell.value.clear();
      cell.address.clear();
    } else {
      // A nonempty address marks a cell with content until real addresses are assigned at the end.
      // The array pass relies on it to tell a formula from a stub.
      cell.address = "+";
    }
    // The budget is checked after the cell is built but before it is stored, so it counts stored
    // cells across all sheets of the workbook.
    if (context.cellBudget == 0) return fail("too many cells");
    --context.cellBudget;
    rowCells.push_back(std::move(cell));
    return Unit{};
  };

  bool inSheetData = false, inRow = false, inCell = false;
  RawCell cell;
  std::string* target = nullptr;  // the text being collected
  int phonetic = 0;               // depth inside <rPh>, whose text is not the cell's
  // Drives the per-sheet state machine. Tokens outside sheetData, outside a row or outside a cell
  // are ignored at each level. Text is appended only to the field that target points to.
  auto onToken = [&](const ooxml::XmlScanner& scan, ooxml::XmlScanner::Kind kind) -> Result<Unit> {
    if (kind == ooxml::XmlScanner::Kind::Text) {
      if (target != nullptr) *target += scan.text();
      return Unit{};
    }
    const std::string_view name = scan.name();
    const bool start = kind == ooxml::XmlScanner::Kind::Start;
    if (name == "sheetData") {
      // A self-closing sheetData leaves inSheetData false, so an empty sheet collects no rows.
      inSheetData = start && !scan.selfClosing();
      return Unit{};
    }
    if (!inSheetData) return Unit{};
    // A closing tag and a self-closing start both end the element. This lets <row/> and <c/> open
    // and close within a single token.
    const bool endsHere = !start || scan.selfClosing();
    if (name == "row") {
      if (start) {
        row = Row{};
        rowCells.clear();
        previousColumn = -1;
        if (scan.hasAttribute("r")) {
          const std::string r = scan.attribute("r");
          std::uint64_t n = 0;
          const auto parsed = std::from_chars(r.data(), r.data() + r.size(), n);
          if (parsed.ec != std::errc() || n == 0 || n > sheets::kMaxRows)
            return fail("row number out of range");
          row.number = static_cast<std::uint32_t>(n);
        } else {
          // A row without r follows the previous row. The limit is checked again here because the
          // count keeps increasing.
          row.number = previousRow + 1;
          if (row.number > sheets::kMaxRows) return fail("row number out of range");
        }
        previousRow = row.number;
        inRow = true;
      }
      if (endsHere && inRow) {
        // assign from iterators allocates exactly the cell count, and rowCells keeps its capacity
        // for the next row.
        row.cells.assign(std::make_move_iterator(rowCells.begin()),
                         std::make_move_iterator(rowCells.end()));
        rowCells.clear();
        sheet.rows.push_back(std::move(row));
        row = Row{};
        inRow = false;
      }
      return Unit{};
    }
    if (!inRow) return Unit{};
    if (name == "c") {
      if (start) {
        cell = RawCell{};
        cell.hasRef = scan.hasAttribute("r");
        cell.ref = scan.attribute("r");
        cell.t = scan.attribute("t");
        const std::string s = scan.attribute("s");
        // An s attribute that is missing or does not parse leaves style 0.
        std::from_chars(s.data(), s.data() + s.size(), cell.style);
        inCell = true;
        phonetic = 0;
      }
      if (endsHere && inCell) {
        if (auto added = addCell(cell); !added) return added;
        inCell = false;
        target = nullptr;
      }
      return Unit{};
    }
    if (!inCell) return Unit{};
    if (name == "f") {
      if (start) {
        cell.hasF = true;
        cell.fKind = scan.attribute("t");
        cell.fRef = scan.attribute("ref");
        cell.fSi = scan.attribute("si");
      }
      // Formula and value text is collected only between the element's start and its end.
      target = endsHere ? nullptr : &cell.fText;
    } else if (name == "v") {
      if (start) cell.hasV = true;
      target = endsHere ? nullptr : &cell.vText;
    } else if (name == "is") {
      if (start) cell.hasIs = true;
    } else if (name == "rPh") {
      // Depth is counted so that nested phonetic runs stay excluded until the outermost one
      // closes.
      if (start && !scan.selfClosing()) ++phonetic;
      if (!start) --phonetic;
    } else if (name == "t") {
      // Only <t> text inside <is> and outside any <rPh> belongs to an inline string. Every such
      // <t>, including each rich-text run's, is appended.
      target = endsHere || !cell.hasIs || phonetic > 0 ? nullptr : &cell.isText;
    }
    return Unit{};
  };

  // The part is read as it inflates: a sheet's XML is never held whole, only its cells.
  bool rootSeen = false, notWorksheet = false;
  std::string reason;
  // Returning false from this callback stops the scan. The reason, or notWorksheet, records why it
  // stopped.
  ooxml::XmlPieceScanner pieces([&](const ooxml::XmlScanner& scan, ooxml::XmlScanner::Kind kind) {
    if (!rootSeen) {
      if (kind == ooxml::XmlScanner::Kind::Text) return true;
      if (kind != ooxml::XmlScanner::Kind::Start) {
        reason = "bad sheet xml";
        return false;
      }
      rootSeen = true;
      // Dialog sheets use the worksheet relationship; the root element tells them apart.
      if (scan.name() != "worksheet") {
        notWorksheet = true;
        return false;
      }
    }
    auto handled = onToken(scan, kind);
    if (!handled) reason = handled.error();
    return handled.ok();
  });
  auto inflated = package.readPieces(part, [&](std::span<const std::uint8_t> piece) {
    pieces.feed(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
  });
  if (!inflated) return fail(inflated.error());
  // finish reports whether every token was accepted. It is checked after notWorksheet and parse
  // errors, so each outcome keeps its own reason.
  const bool whole = pieces.finish();
  if (notWorksheet) return false;
  if (pieces.broken() || !rootSeen) return fail("bad sheet xml");
  if (!whole) return fail(reason);

  // Rows and cells in ascending order; a repeated address keeps its last cell.
  auto byNumber = [](const Row& a, const Row& b) { return a.number < b.number; };
  // Stable sorting keeps rows with the same number in document order, so the merge below appends
  // later cells after earlier ones.
  if (!std::is_sorted(sheet.rows.begin(), sheet.rows.end(), byNumber))
    std::stable_sort(sheet.rows.begin(), sheet.rows.end(), byNumber);
  std::vector<Row> merged;
  merged.reserve(sheet.rows.size());
  for (auto& row : sheet.rows) {
    // A row number that appears twice becomes one row holding the cells of both.
    if (!merged.empty() && merged.back().number == row.number) {
      for (auto& cell : row.cells) merged.back().cells.push_back(std::move(cell));
    } else {
      merged.push_back(std::move(row));
    }
  }
  sheet.rows = std::move(merged);
  for (auto& row : sheet.rows) {
    auto byColumn = [](const Cell& a, const Cell& b) { return a.column < b.column; };
    if (!std::is_sorted(row.cells.begin(), row.cells.end(), byColumn))
      std::stable_sort(row.cells.begin(), row.cells.end(), byColumn);
    std::vector<Cell> unique;
    unique.reserve(row.cells.size());
    for (auto& cell : row.cells) {
      // After the stable sort, the later of two cells with the same column comes second and
      // replaces the first. For example, column 2 written twice in row 5 keeps the second one.
      if (!unique.empty() && unique.back().column == cell.column) {
        unique.back() = std::move(cell);
      } else {
        unique.push_back(std::move(cell));
      }
    }
    row.cells = std::move(unique);
  }

  // Cells inside an array range other than its anchor, unless they carry a formula of their own.
  for (const auto& range : arrays) {
    // Binary search needs rows and cells in ascending order, which is why this pass comes after
    // the sort and merge.
    auto first = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), range.top,
                                  [](const Row& r, std::uint32_t n) { return r.number < n; });
    for (auto row = first; row != sheet.rows.end() && row->number <= range.bottom; ++row) {
      auto cell = std::lower_bound(row->cells.begin(), row->cells.end(), range.left,
                                   [](const Cell& c, std::uint32_t n) { return c.column < n; });
      for (; cell != row->cells.end() && cell->column <= range.right; ++cell) {
        // The anchor keeps its own formula and range text.
        if (row->number == range.anchorRow && cell->column == range.anchorColumn) continue;
        // A stub, or a cell with a value, inside the range is overwritten with the marker text.
        // Only a cell that has its own formula is left alone.
        const bool ownFormula = cell->type == CellType::Formula && !cell->address.empty();
        if (ownFormula) continue;
        cell->type = CellType::Formula;
        cell->value = "数组公式 [" + range.text + "]";
        cell->address = "+";
      }
    }
  }

  // Stubs that stayed empty are dropped; the rest get their addresses.
  std::vector<Row> kept;
  kept.reserve(sheet.rows.size());
  for (auto& row : sheet.rows) {
    // Stubs that no array range filled still have an empty address and are removed here. A row
    // left with no cells is dropped.
    std::erase_if(row.cells, [](const Cell& c) { return c.address.empty(); });
    if (row.cells.empty()) continue;
    // Addresses are built from the column and the row number, since the sheet part's r text may be
    // missing.
    for (auto& cell : row.cells) cell.address = sheets::cellAddress(cell.column, row.number);
    kept.push_back(std::move(row));
  }
  sheet.rows = std::move(kept);
  return true;
}

}  // namespace

namespace {

// The items of a shared strings part, token by token.
class SharedStringsReader {
 public:
  // Tracks element depth so that only an item's text is taken. Elements inside an item that are
  // not t or r (such as rPh and its text) are ignored. Every callback returns true, so a failure
  // comes only from the scanner.
  bool onToken(const ooxml::XmlScanner& scan, ooxml::XmlScanner::Kind kind) {
    if (kind == ooxml::XmlScanner::Kind::Text) {
      // Only text directly inside the collected <t> is appended, not text in anything nested
      // deeper.
      if (collecting_ && depth_ == textDepth_) item_ += scan.text();
      return true;
    }
    const std::string_view name = scan.name();
    if (kind == ooxml::XmlScanner::Kind::Start) {
      const int at = depth_;
      if (!scan.selfClosing()) ++depth_;
      // "at" is the depth before this element opened, so an si directly under the root has at ==
      // 0.
      if (at == 0 && name == "si") {
        item_.clear();
        inItem_ = !scan.selfClosing();
        // A self-closing <si/> still takes an index, as an empty string.
        if (!inItem_) out_.add("");
      } else if (inItem_ && at == 1 && name == "r") {
        inRun_ = !scan.selfClosing();
        runHasText_ = false;
      } else if (inItem_ && name == "t" && !scan.selfClosing() &&
                 (at == 1 || (at == 2 && inRun_ && !runHasText_))) {
        // An item's own text, or the first text of a run (phonetic guides are elsewhere).
        collecting_ = true;
        // Collection stops once the depth drops below this level.
        textDepth_ = depth_;
        if (at == 2) runHasText_ = true;
      } else if (inItem_ && name == "t" && at == 2) {
        // A run's later <t> elements are marked as seen but not collected, so each run gives at
        // most its first text.
        runHasText_ = true;
      }
      return true;
    }
    // Depth counts down on each end tag. The checks below use the depth after the element has
    // closed.
    --depth_;
    if (depth_ == 1 && name == "r") inRun_ = false;
    // Leaving the collected <t> ends collection before any sibling text can be appended.
    if (collecting_ && depth_ < textDepth_) collecting_ = false;
    if (inItem_ && depth_ == 0 && name == "si") {
      // Escapes are decoded once per whole item, so a sequence split across runs or text tokens is
      // still decoded.
      out_.add(unescapeText(item_));
      inItem_ = false;
    }
    return true;
  }
  SharedStrings take() { return std::move(out_); }

 private:
  SharedStrings out_;
  // Depths below the root <sst>: an item <si> at 0, its <t> and runs <r> at 1, a run's <t>
  // at 2; `depth_` counts the elements open, less one.
  int depth_ = -1;
  int textDepth_ = 0;
  bool inItem_ = false, inRun_ = false, collecting_ = false, runHasText_ = false;
  std::string item_;
};

// Reads the shared strings part of a package as it inflates. It fails only on inflate or XML
// errors.
Result<SharedStrings> sharedStrings(ooxml::ZipPackage& package, const std::string& workbookPart) {
  auto part = ooxml::findRelatedPart(package, workbookPart, "sharedStrings");
  // A workbook without shared strings gets an empty table instead of an error.
  if (!part || !package.contains(*part)) return SharedStrings{};
  SharedStringsReader reader;
  ooxml::XmlPieceScanner pieces([&](const ooxml::XmlScanner& scan, ooxml::XmlScanner::Kind kind) {
    return reader.onToken(scan, kind);
  });
  auto inflated = package.readPieces(*part, [&](std::span<const std::uint8_t> piece) {
    pieces.feed(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
  });
  if (!inflated) return fail(inflated.error());
  if (!pieces.finish()) return fail("bad xml in shared strings");
  return reader.take();
}

}  // namespace

// Same reader fed a whole part held in memory. Text outside si elements adds nothing.
Result<SharedStrings> readSharedStrings(std::string_view xml) {
  SharedStringsReader reader;
  ooxml::XmlPieceScanner pieces([&](const ooxml::XmlScanner& scan, ooxml::XmlScanner::Kind kind) {
    return reader.onToken(scan, kind);
  });
  pieces.feed(xml);
  if (!pieces.finish()) return fail("bad xml in shared strings");
  return reader.take();
}

// Every listed worksheet is read in order. Any failure ends the whole read with its reason, and
// sheets already read are not returned.
Result<std::vector<Sheet>> readXlsx(std::span<const std::uint8_t> bytes, const XlsxLimits& limits) {
  auto package = ooxml::ZipPackage::open(bytes, limits.zip);
  if (!package) return fail(package.error());
  // The empty source part names the package root relationships, which point to the workbook part.
  const auto workbookPart = ooxml::findRelatedPart(*package, "", "officeDocument");
  if (!workbookPart || !package->contains(*workbookPart)) return fail("no workbook part");
  auto workbook = ooxml::parsePartXml(*package, *workbookPart);
  if (!workbook) return fail(workbook.error());
  const auto root = (*workbook)->document_element();
  if (ooxml::localName(root) != "workbook") return fail("main part is not a workbook");
  // When workbookPr or its attribute is missing, the 1900 date system is used.
  const bool date1904 = truthy(ooxml::firstChild(root, "workbookPr").attribute("date1904"));

  const auto rels = ooxml::partRelationships(*package, *workbookPart);
  auto strings = sharedStrings(*package, *workbookPart);
  if (!strings) return fail(strings.error());
  const auto dateStyle = dateStyles(*package, *workbookPart);
  // One count for the whole workbook, drawn down by every sheet through the context's reference.
  std::size_t cellBudget = limits.maxCells;
  const SheetContext context{*strings, dateStyle, date1904, cellBudget};

  std::vector<Sheet> out;
  for (const auto& entry : ooxml::firstChild(root, "sheets").children()) {
    if (ooxml::localName(entry) != "sheet") continue;
    // The sheet's relationship id is looked up in the workbook's relationships. An entry whose id
    // is not found fails the read instead of being skipped.
    const auto rel = rels.find(ooxml::prefixedAttribute(entry, "id").value());
    if (rel == rels.end()) return fail("sheet without a part");
    const std::string_view type = rel->second.type;
    // Chart, macro and dialog sheets are not tables.
    if (!type.ends_with("/worksheet")) continue;
    // A worksheet relationship must point to a part that exists in the package.
    if (!package->contains(rel->second.target)) return fail("listed sheet is missing");
    Sheet sheet;
    sheet.name = entry.attribute("name").value();
    auto read = readSheetData(*package, rel->second.target, context, sheet);
    if (!read) return fail(read.error());
    // false means the part's root was not a worksheet. Such a part is skipped like other sheets
    // that are not tables.
    if (!*read) continue;
    out.push_back(std::move(sheet));
  }
  // A workbook with only charts or dialog sheets is refused.
  if (out.empty()) return fail("no worksheet");
  return out;
}

}  // namespace quillo::intake
