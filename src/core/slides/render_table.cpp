// Tables: the grid from the column widths and row heights (rows grow to their text), merged
// cells, cell fills and borders from the cell or the table style's parts (whole table, banded
// rows and columns, first and last row and column), and each cell's text in its margins.
#include <algorithm>
#include <memory>
#include <string_view>

#include "core/ooxml/ooxml_package.h"
#include "core/slides/render_context.h"

namespace quillo::slides {
namespace {

// Cell margins when a cell gives none: 0.1 inch left and right, 0.05 inch top and bottom.
constexpr double kCellSideMarginEmu = 91440;
constexpr double kCellTopMarginEmu = 45720;

// The style most tables carry ("Medium Style 2 – Accent 1"), which packages usually leave out of
// their table styles part because every presentation program knows it.
constexpr const char* kDefaultTableStyle =
    R"(<a:tblStyle xmlns:a="a" styleId="{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}">
<a:wholeTbl><a:tcTxStyle><a:fontRef idx="minor"/><a:schemeClr val="dk1"/></a:tcTxStyle><a:tcStyle><a:tcBdr>
<a:left><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:left>
<a:right><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:right>
<a:top><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:top>
<a:bottom><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:bottom>
<a:insideH><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:insideH>
<a:insideV><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:insideV>
</a:tcBdr><a:fill><a:solidFill><a:schemeClr val="accent1"><a:tint val="20000"/></a:schemeClr></a:solidFill></a:fill></a:tcStyle></a:wholeTbl>
<a:band1H><a:tcStyle><a:fill><a:solidFill><a:schemeClr val="accent1"><a:tint val="40000"/></a:schemeClr></a:solidFill></a:fill></a:tcStyle></a:band1H>
<a:band1V><a:tcStyle><a:fill><a:solidFill><a:schemeClr val="accent1"><a:tint val="40000"/></a:schemeClr></a:solidFill></a:fill></a:tcStyle></a:band1V>
<a:lastCol><a:tcTxStyle b="on"><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:fill><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:fill></a:tcStyle></a:lastCol>
<a:firstCol><a:tcTxStyle b="on"><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:fill><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:fill></a:tcStyle></a:firstCol>
<a:lastRow><a:tcTxStyle b="on"><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:tcBdr><a:top><a:ln w="38100"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:top></a:tcBdr><a:fill><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:fill></a:tcStyle></a:lastRow>
<a:firstRow><a:tcTxStyle b="on"><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:tcBdr><a:bottom><a:ln w="38100"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:bottom></a:tcBdr><a:fill><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:fill></a:tcStyle></a:firstRow>
</a:tblStyle>)";

// Parses the built-in style text once, on the first call, and keeps it in a function-local static.
// It hands back that style element only when its styleId equals the id asked for; otherwise it
// returns an empty node.
pugi::xml_node builtInStyle(std::string_view id) {
  static const std::unique_ptr<pugi::xml_document> kDocument = [] {
    auto document = std::make_unique<pugi::xml_document>();
    document->load_string(kDefaultTableStyle);
    return document;
  }();
  const pugi::xml_node style = kDocument->document_element();
  return id == style.attribute("styleId").value() ? style : pugi::xml_node();
}

// Looks the table's style id up first among the package's own table styles, then in the built-in
// style. A table with no tableStyleId gets an empty node, so no style parts apply.
pugi::xml_node tableStyle(const RenderContext& context, const pugi::xml_node& tablePr) {
  const std::string id = ooxml::firstChild(tablePr, "tableStyleId").text().get();
  if (id.empty()) return {};
  for (const auto& style : context.model.tableStyles().children()) {
    // Only tblStyle elements are matched; the first one with an equal styleId wins.
    if (ooxml::localName(style) == "tblStyle" && id == style.attribute("styleId").value())
      return style;
  }
  return builtInStyle(id);
}

// Only "1" or "true" count as set; a missing attribute, "0" or "on" all read as false.
bool on(const pugi::xml_node& node, const char* attribute) {
  const std::string_view v = node.attribute(attribute).value();
  return v == "1" || v == "true";
}

// One drawn cell. A merged cell starts at its row and column and covers rowSpan by columnSpan grid
// slots.
struct Cell {
  pugi::xml_node tc;
  std::size_t row = 0, column = 0, rowSpan = 1, columnSpan = 1;
  // Filled in drawTable from wholeTbl up to firstRow, so a later part overrides an earlier one
  // wherever a lookup keeps the last match.
  std::vector<pugi::xml_node> styleParts;  // the table style's parts that apply, in order
};

// A style part's border element for one side ("left", "insideH", …) as a line element.
pugi::xml_node styleBorder(const std::vector<pugi::xml_node>& parts, const char* side) {
  // Keeps the line from the last part that has one for this side, so later, more specific parts
  // win over wholeTbl.
  pugi::xml_node found;
  for (const auto& part : parts) {
    if (auto border = ooxml::firstChild(
            ooxml::firstChild(ooxml::firstChild(part, "tcStyle"), "tcBdr"), side)) {
      if (auto line = ooxml::firstChild(border, "ln")) found = line;
    }
  }
  return found;
}

}  // namespace

// Works in three steps: it builds the cell list with spans and style parts, grows the rows to fit
// their text, then draws fills, borders and text in separate passes. Each pass draws over the one
// before it.
void drawTable(RenderContext& context, const pugi::xml_node& table, const Box& box) {
  std::vector<double> columns;
  for (const auto& column : ooxml::firstChild(table, "tblGrid").children()) {
    if (ooxml::localName(column) == "gridCol")
      columns.push_back(std::max(0.0, column.attribute("w").as_double() / kEmuPerPixel));
    // Checked inside the loop so that an oversized grid stops being read early, before the rows
    // are collected.
    if (columns.size() > kMaxTableCells) return;
  }
  std::vector<pugi::xml_node> rows;
  std::vector<double> heights;
  for (const auto& row : table.children()) {
    if (ooxml::localName(row) != "tr") continue;
    rows.push_back(row);
    // The row's declared height is only a minimum; the growth step further down may raise it.
    heights.push_back(std::max(0.0, row.attribute("h").as_double() / kEmuPerPixel));
  }
  // Nothing is drawn for an empty grid, a table with no rows, or more grid slots than the limit.
  if (columns.empty() || rows.empty() || columns.size() * rows.size() > kMaxTableCells) return;

  const pugi::xml_node tablePr = ooxml::firstChild(table, "tblPr");
  const pugi::xml_node style = tableStyle(context, tablePr);
  const bool firstRow = on(tablePr, "firstRow"), lastRow = on(tablePr, "lastRow");
  const bool firstCol = on(tablePr, "firstCol"), lastCol = on(tablePr, "lastCol");
  const bool bandRow = on(tablePr, "bandRow"), bandCol = on(tablePr, "bandCol");

  std::vector<Cell> cells;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::size_t c = 0;
    for (const auto& tc : rows[r].children()) {
      if (ooxml::localName(tc) != "tc") continue;
      // Cells past the last grid column are dropped.
      if (c >= columns.size()) break;
      const std::size_t column = c++;
      // Merge continuation cells still use up a grid column, because c was advanced first. They
      // are not drawn, since the cell that starts the merge covers them.
      if (on(tc, "hMerge") || on(tc, "vMerge")) continue;
      Cell cell{tc, r, column};
      cell.columnSpan =
          std::clamp<std::size_t>(tc.attribute("gridSpan").as_uint(1), 1, columns.size() - column);
      cell.rowSpan =
          std::clamp<std::size_t>(tc.attribute("rowSpan").as_uint(1), 1, rows.size() - r);
      const auto part = [&](const char* name) {
        if (auto node = ooxml::firstChild(style, name)) cell.styleParts.push_back(node);
      };
      part("wholeTbl");
      // With a header row, banding starts on the row after it: row 1 becomes band index 0 and gets
      // band1H.
      const std::size_t bandRowIndex = r - (firstRow ? 1 : 0);
      if (bandRow && !(firstRow && r == 0)) part(bandRowIndex % 2 == 0 ? "band1H" : "band2H");
      if (bandCol) part((column - (firstCol ? 1 : 0)) % 2 == 0 ? "band1V" : "band2V");
      if (firstCol && column == 0) part("firstCol");
      // Judged on the cell's last spanned column or row, so a merged cell that reaches the table's
      // edge counts as the last column or row.
      if (lastCol && column + cell.columnSpan == columns.size()) part("lastCol");
      if (lastRow && r + cell.rowSpan == rows.size()) part("lastRow");
      if (firstRow && r == 0) part("firstRow");
      cells.push_back(std::move(cell));
    }
  }

  // Per cell: its margins and anchor as a body, and the style's text properties as a list style.
  pugi::xml_document scratch;
  // Indexed in step with cells, so texts[i] belongs to cells[i] in every later pass.
  std::vector<TextInheritance> texts;
  texts.reserve(cells.size());
  for (const auto& cell : cells) {
    TextInheritance text;
    text.listStyles.push_back(context.model.defaultTextStyle());
    // Every generated node lives in scratch, which outlasts all the drawing below, so the nodes
    // stored in texts stay valid.
    pugi::xml_node listStyle = scratch.append_child("lstStyle");
    pugi::xml_node runPr = listStyle.append_child("defPPr").append_child("defRPr");
    for (const auto& part : cell.styleParts) {
      const pugi::xml_node textStyle = ooxml::firstChild(part, "tcTxStyle");
      if (!textStyle) continue;
      if (auto b = textStyle.attribute("b")) {
        pugi::xml_attribute bold = runPr.attribute("b");
        if (!bold) bold = runPr.append_attribute("b");
        // The style writes bold as "on". It is stored on the run properties as "1", and any other
        // value as "0".
        bold.set_value(std::string_view(b.value()) == "on" ? "1" : "0");
      }
      const auto setColour = [&](const pugi::xml_node& colour) {
        // Removes the old fill first, so each cell keeps one colour and the last part that names a
        // colour sets it.
        runPr.remove_child("solidFill");
        runPr.append_child("solidFill").append_copy(colour);
      };
      for (const auto& element : textStyle.children()) {
        const std::string_view name = ooxml::localName(element);
        if (name.ends_with("Clr")) {
          setColour(element);
        } else if (name == "fontRef" || name == "font") {
          // The style's theme font (or its own faces) comes before the deck's default text
          // style: a table in a deck whose defaults say Arial is set in the theme's body font.
          const std::string_view idx = element.attribute("idx").value();
          std::string latin = idx == "major" ? "+mj-lt" : idx == "minor" ? "+mn-lt" : "";
          std::string eastAsian = idx == "major" ? "+mj-ea" : idx == "minor" ? "+mn-ea" : "";
          if (name == "font") {
            // A font element names its own faces, which replace the idx-based values.
            latin = ooxml::firstChild(element, "latin").attribute("typeface").value();
            eastAsian = ooxml::firstChild(element, "ea").attribute("typeface").value();
          }
          for (const auto& [face, typeface] : {std::pair{"latin", latin}, {"ea", eastAsian}}) {
            if (typeface.empty()) continue;
            // Removed and added again, so a later style part replaces the face instead of adding a
            // second one.
            runPr.remove_child(face);
            runPr.append_child(face).append_attribute("typeface").set_value(typeface.c_str());
          }
          // A colour given inside fontRef or font also sets the text colour.
          for (const auto& colour : element.children())
            if (ooxml::localName(colour).ends_with("Clr")) setColour(colour);
        }
      }
    }
    text.listStyles.push_back(listStyle);
    const pugi::xml_node tcPr = ooxml::firstChild(cell.tc, "tcPr");
    pugi::xml_node body = scratch.append_child("bodyPr");
    // Each margin the cell leaves out falls back to the constants: 91440 EMU at the sides and
    // 45720 at the top and bottom.
    body.append_attribute("lIns").set_value(tcPr.attribute("marL").as_double(kCellSideMarginEmu));
    body.append_attribute("rIns").set_value(tcPr.attribute("marR").as_double(kCellSideMarginEmu));
    body.append_attribute("tIns").set_value(tcPr.attribute("marT").as_double(kCellTopMarginEmu));
    body.append_attribute("bIns").set_value(tcPr.attribute("marB").as_double(kCellTopMarginEmu));
    // Text anchors to the top and runs horizontally unless the cell says otherwise.
    body.append_attribute("anchor").set_value(tcPr.attribute("anchor").as_string("t"));
    body.append_attribute("vert").set_value(tcPr.attribute("vert").as_string("horz"));
    text.bodyProperties.push_back(body);
    texts.push_back(std::move(text));
  }

  std::vector<double> x(columns.size() + 1, box.x);
  // Prefix sums of the column widths. For box.x = 10 and widths 100 and 50, x is 10, 110, 160.
  for (std::size_t c = 0; c < columns.size(); ++c) x[c + 1] = x[c] + columns[c];
  const auto spanWidth = [&](const Cell& cell) {
    return x[cell.column + cell.columnSpan] - x[cell.column];
  };
  // Rows grow to hold the text of their single-row cells; text turned upright runs along the
  // row's height and does not make it grow.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Cells spanning several rows do not grow any row, because their height is shared among those
    // rows.
    if (cells[i].rowSpan != 1) continue;
    if (isVerticalText(ooxml::firstChild(cells[i].tc, "tcPr").attribute("vert").value())) continue;
    const double needed = textBodyHeight(context, ooxml::firstChild(cells[i].tc, "txBody"),
                                         texts[i], spanWidth(cells[i]));
    // Heights only grow. Several cells in one row each raise it to at least their own text height.
    heights[cells[i].row] = std::max(heights[cells[i].row], needed);
  }
  // Built after the growth step, so a merged cell's box covers the final heights of the rows it
  // spans.
  std::vector<double> y(rows.size() + 1, box.y);
  for (std::size_t r = 0; r < rows.size(); ++r) y[r + 1] = y[r] + heights[r];

  std::string& out = context.svg.body();
  const auto cellBox = [&](const Cell& cell) {
    return Box{x[cell.column], y[cell.row], spanWidth(cell),
               y[cell.row + cell.rowSpan] - y[cell.row]};
  };
  for (const auto& cell : cells) {
    const Box b = cellBox(cell);
    // The cell's own fill wins. Otherwise the last style part that has a fill supplies it; for
    // example, firstRow overrides wholeTbl in the header row.
    pugi::xml_node fill = fillElement(ooxml::firstChild(cell.tc, "tcPr"));
    if (!fill) {
      for (const auto& part : cell.styleParts) {
        const pugi::xml_node tcStyle = ooxml::firstChild(part, "tcStyle");
        if (auto styleFill = fillElement(ooxml::firstChild(tcStyle, "fill"))) fill = styleFill;
      }
    }
    const std::string paint = fillAttributes(context, fill, b);
    // A fill that resolves to none adds no rectangle.
    if (paint == " fill=\"none\"") continue;
    out += "<rect x=\"" + svgNumber(b.x) + "\" y=\"" + svgNumber(b.y) + "\" width=\"" +
           svgNumber(b.w) + "\" height=\"" + svgNumber(b.h) + "\"" + paint + "/>";
  }
  for (const auto& cell : cells) {
    const Box b = cellBox(cell);
    const pugi::xml_node tcPr = ooxml::firstChild(cell.tc, "tcPr");
    // Sides on the table's edge take the style's outer borders, and all other sides take insideV
    // or insideH.
    const bool left = cell.column == 0, right = cell.column + cell.columnSpan == columns.size();
    const bool top = cell.row == 0, bottom = cell.row + cell.rowSpan == rows.size();
    // For each side: the cell's own line element, the style's outer and inner border names,
    // whether the side lies on the edge, and the side's endpoints.
    const struct {
      const char* own;
      const char* outer;
      const char* inner;
      bool isOuter;
      double x1, y1, x2, y2;
    } sides[] = {{"lnL", "left", "insideV", left, b.x, b.y, b.x, b.y + b.h},
                 {"lnR", "right", "insideV", right, b.x + b.w, b.y, b.x + b.w, b.y + b.h},
                 {"lnT", "top", "insideH", top, b.x, b.y, b.x + b.w, b.y},
                 {"lnB", "bottom", "insideH", bottom, b.x, b.y + b.h, b.x + b.w, b.y + b.h}};
    for (const auto& side : sides) {
      pugi::xml_node line = ooxml::firstChild(tcPr, side.own);
      // A line set on the cell itself overrides any border from the style.
      if (!line) line = styleBorder(cell.styleParts, side.isOuter ? side.outer : side.inner);
      if (!line) continue;
      const std::string stroke = strokeAttributes(context, line);
      // A line whose stroke resolves to none is skipped, just as with fills.
      if (stroke == " stroke=\"none\"") continue;
      out += "<line x1=\"" + svgNumber(side.x1) + "\" y1=\"" + svgNumber(side.y1) + "\" x2=\"" +
             svgNumber(side.x2) + "\" y2=\"" + svgNumber(side.y2) + "\"" + stroke + "/>";
    }
  }
  // Text is drawn last, over the fills and borders, in each cell's full spanned box.
  for (std::size_t i = 0; i < cells.size(); ++i)
    drawTextBody(context, ooxml::firstChild(cells[i].tc, "txBody"), texts[i], cellBox(cells[i]));
}

}  // namespace quillo::slides
