/*
 * Exercises the workbook readers on packages built in memory and on a corpus of fixture files.
 * xlsx() assembles relationships, the workbook, sheet parts and optional shared strings and
 * styles; onlySheet reads the result with readXlsx and keeps the first sheet. Expected texts list
 * one line per cell: address, kind and value. Other tests check the streamed shared-strings reader
 * against a tree reader, along with shared and array formulas, formula shifting, number and date
 * formatting, and the 1904 date system. The rest cover which sheet kinds are kept, refusals, size
 * limits, readWorkbook's choice of path and the corpus sweep.
 */
#include "core/intake/workbook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <random>

#include "core/intake/corpus_sweep.h"
#include "core/intake/workbook_testing.h"
#include "core/intake/workbook_values.h"
#include "core/intake/workbook_xlsx.h"
#include "core/ooxml/testing_zip.h"

namespace quillo::intake {
namespace {

using sheets::Sheet;
using testing::cellAt;
using testing::readFile;
using testing::render;

// Default namespace for every generated workbook, sheet, shared-strings and styles root.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Relationship type prefix; a Part's kind, or sharedStrings or styles, is appended, as in
// kRelTypes + "worksheet".
const std::string kRelTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// One sheet of the generated workbook: listed under `name`, related by `kind`, stored as
// xl/worksheets/sheetN.xml.
struct Part {
  std::string name;
  std::string kind;  // relationship type: worksheet, chartsheet, dialogsheet, macrosheet
  std::string xml;   // the part; empty leaves it out of the package
};

// `root` lets the same body sit under another sheet root; worksheet("", "dialogsheet") gives an
// empty dialogsheet in the main namespace.
std::string worksheet(const std::string& rows, const std::string& root = "worksheet") {
  return "<" + root + " xmlns=\"" + kMain + "\"><sheetData>" + rows + "</sheetData></" + root + ">";
}

// A package with the workbook, its sheets and, when given, shared strings and styles.
std::vector<std::uint8_t> xlsx(const std::vector<Part>& sheets, const std::string& strings = "",
                               const std::string& styles = "", const std::string& workbookPr = "") {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.emplace_back("_rels/.rels",
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "relationships\"><Relationship Id=\"rId1\" Type=\"" +
                           kRelTypes +
                           "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  std::string list, rels;
  // Sheet i gets sheetId and relationship id i+1 and the target worksheets/sheet{i+1}.xml,
  // relative to xl/. With empty xml the sheet stays listed and related, but its entry is absent.
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    list += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRelTypes + sheets[i].kind +
            "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    if (!sheets[i].xml.empty())
      entries.emplace_back("xl/worksheets/sheet" + n + ".xml", sheets[i].xml);
  }
  // Shared strings and styles are related only when given, so most tests read packages that lack
  // those parts.
  if (!strings.empty()) {
    rels += "<Relationship Id=\"rS\" Type=\"" + kRelTypes +
            "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    entries.emplace_back("xl/sharedStrings.xml",
                         "<sst xmlns=\"" + kMain + "\">" + strings + "</sst>");
  }
  if (!styles.empty()) {
    rels += "<Relationship Id=\"rT\" Type=\"" + kRelTypes + "styles\" Target=\"styles.xml\"/>";
    entries.emplace_back("xl/styles.xml",
                         "<styleSheet xmlns=\"" + kMain + "\">" + styles + "</styleSheet>");
  }
  entries.emplace_back("xl/_rels/workbook.xml.rels",
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "relationships\">" +
                           rels + "</Relationships>");
  // workbookPr text goes ahead of <sheets>; the 1904 test passes <workbookPr date1904="1"/> here.
  entries.emplace_back(
      "xl/workbook.xml",
      "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" +
          "http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + workbookPr +
          "<sheets>" + list + "</sheets></workbook>");
  return ooxml::testing::zipOf(entries);
}

// On a failed or empty read the failure is recorded and a default Sheet is returned, so later
// expectations fail on content instead of touching a missing sheet.
Sheet onlySheet(const std::vector<std::uint8_t>& bytes) {
  auto read = readXlsx(bytes);
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error());
  if (!read.ok() || read->empty()) return {};
  return read->front();
}

TEST(Xlsx, CellTypesAndValues) {
  // Item 0, "007", must stay text rather than become 7. Item 1's runs join to "rich text", with
  // its phonetic rPh dropped. Item 2 is empty, and item 3 carries _xHHHH_ escapes.
  const std::string strings =
      "<si><t>007</t></si>"
      "<si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r><rPh><t>ふり</t></rPh></si>"
      "<si><t></t></si>"
      "<si><t>a_x000D_b_x005F_x0041_</t></si>";
  // Style 1 is a built-in date, 2 a CJK custom date, 3 a decimal number format, 4 an elapsed
  // time, 5 a coloured number whose [Red] must not read as a date.
  const std::string styles =
      "<numFmts><numFmt numFmtId=\"164\" "
      "formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm\"/><numFmt numFmtId=\"166\" "
      "formatCode=\"[Red]0.00\"/></numFmts>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"4\"/>"
      "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/></cellXfs>";
  // E1 has a style but no value and gets no line. The last row has no r attributes and is read as
  // row 6, after row 5, with its cells in columns A and B.
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><t>inline</t></is></c><c r=\"D1\" t=\"s\"><v>2</v></c>"
      "<c r=\"E1\" s=\"3\"/><c r=\"F1\" t=\"s\"><v>3</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>1234.5</v></c><c r=\"B3\"><v>0.30000000000000004</v></c>"
      "<c r=\"C3\" s=\"3\"><v>1E+21</v></c><c r=\"D3\"><v>1.5E-7</v></c><c r=\"E3\"><v>-0</v></c>"
      "<c r=\"F3\"><v>123456789012345680000</v></c><c r=\"G3\" s=\"5\"><v>2</v></c></row>"
      "<row r=\"4\"><c r=\"A4\" t=\"b\"><v>1</v></c><c r=\"B4\" t=\"b\"><v>0</v></c>"
      "<c r=\"C4\" t=\"e\"><v>#DIV/0!</v></c><c r=\"D4\" t=\"str\"><v>result</v></c>"
      "<c r=\"E4\"><f>SUM(A3:B3)</f><v>1234.8</v></c><c r=\"F4\" "
      "t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c></row>"
      "<row r=\"5\"><c r=\"A5\" s=\"1\"><v>45352</v></c><c r=\"B5\" s=\"2\"><v>45352.5</v></c>"
      "<c r=\"C5\" s=\"4\"><v>1.25</v></c><c r=\"D5\" t=\"d\"><v>2024-03-01T10:20:30</v></c></row>"
      "<row><c><v>7</v></c><c><v>8</v></c></row>";
  const Sheet sheet = onlySheet(xlsx({{"数据", "worksheet", worksheet(rows)}}, strings, styles));
  EXPECT_EQ(sheet.name, "数据");
  // C3's format 4 is a number format, so 1E+21 stays a number. D4's t="str" without <f> is text,
  // and E4 and F4 show their formula, not the cached value. C5 at 1.25 is serial 1 plus a quarter
  // day, so 06:00 on 1900-01-01. In F1, _x000D_ becomes a carriage return and _x005F_ an
  // underscore, which leaves _x0041_ as written.
  EXPECT_EQ(render(sheet),
            "A1 text 007\n"
            "B1 text rich text\n"
            "C1 text inline\n"
            "D1 text \n"
            "F1 text a\rb_x0041_\n"
            "A3 number 1234.5\n"
            "B3 number 0.30000000000000004\n"
            "C3 number 1e+21\n"
            "D3 number 1.5e-7\n"
            "E3 number 0\n"
            "F3 number 123456789012345680000\n"
            "G3 number 2\n"
            "A4 boolean TRUE\n"
            "B4 boolean FALSE\n"
            "C4 error #DIV/0!\n"
            "D4 text result\n"
            "E4 formula =SUM(A3:B3)\n"
            "F4 formula =\"a\"&\"b\"\n"
            "A5 date 2024-03-01T00:00:00.000Z\n"
            "B5 date 2024-03-01T12:00:00.000Z\n"
            "C5 date 1900-01-01T06:00:00.000Z\n"
            "D5 date 2024-03-01T10:20:30.000Z\n"
            "A6 number 7\n"
            "B6 number 8\n");
}

// The shared strings as a tree reader sees them: each item's own <t>, or the first <t> of each
// run, joined (before the _xHHHH_ escapes are read; the fragments below have none).
std::vector<std::string> sharedStringsByTree(const std::string& xml) {
  pugi::xml_document document;
  // parse_ws_pcdata keeps whitespace-only text such as the preserved two spaces, which default
  // parsing would drop.
  EXPECT_TRUE(document.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  std::vector<std::string> out;
  // Strips any prefix, so x:si and x:t match like their unprefixed forms.
  auto local = [](const pugi::xml_node& n) {
    const std::string_view name = n.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
  };
  for (const auto& item : document.document_element().children()) {
    if (local(item) != "si") continue;
    std::string text;
    // Only direct t and r children count, so rPh and phoneticPr add nothing; inside a run only the
    // first t is taken, so <r><t>first</t><t>second</t></r> yields "first".
    for (const auto& c : item.children()) {
      if (local(c) == "t") text += c.text().get();
      if (local(c) != "r") continue;
      for (const auto& t : c.children()) {
        if (local(t) != "t") continue;
        text += t.text().get();
        break;
      }
    }
    out.push_back(text);
  }
  return out;
}

TEST(Xlsx, StreamedSharedStringsAgreeWithTheTree) {
  const std::vector<std::string> items = {
      "<si><t>plain</t></si>",
      "<si><t xml:space=\"preserve\">  </t></si>",
      "<si><t/></si>",
      "<si/>",
      "<si></si>",
      "<si><t>a&amp;b &lt;&#x4E2D;&#25991;&gt; &quot;q&quot;</t></si>",
      "<si><t>line\r\nnext\rlast</t></si>",
      "<si><t>keep&#13;&#10;refs</t></si>",
      "<si><t><![CDATA[<raw> & more]]></t></si>",
      "<si><r><t>rich </t></r><r><rPr><b/><sz val=\"11\"/></rPr><t>text</t></r></si>",
      "<si><r><t>first</t><t>second</t></r></si>",
      "<si><r><rPr/></r><r><t/></r><r><t>x</t></r></si>",
      "<si><t>base</t><rPh sb=\"0\" eb=\"1\"><t>ふり</t></rPh><phoneticPr fontId=\"1\"/></si>",
      "<x:si><x:r><x:t>pre</x:t></x:r><x:t>fixed</x:t></x:si>",
      "<si><t>中文</t><r><t> and runs</t></r></si>",
  };
  // Each body gets an XML declaration, a CRLF and both the default and the x prefix bound to the
  // main namespace, so prefixed and plain items mix in one part.
  auto sst = [](const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<sst xmlns=\"" + kMain + "\" xmlns:x=\"" +
           kMain + "\">" + body + "</sst>";
  };
  auto streamed = [](const std::string& xml) {
    std::vector<std::string> out;
    auto read = readSharedStrings(xml);
    EXPECT_TRUE(read) << read.error();
    if (!read) return out;
    for (std::size_t i = 0; i < read->size(); ++i) out.emplace_back(read->at(i));
    return out;
  };
  for (const auto& item : items)
    EXPECT_EQ(streamed(sst(item)), sharedStringsByTree(sst(item))) << item;
  // Items mixed in random orders and counts read the same as by the tree.
  std::mt19937 random(18);
  for (int round = 0; round < 50; ++round) {
    std::string body;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) body += items[random() % items.size()];
    EXPECT_EQ(streamed(sst(body)), sharedStringsByTree(sst(body))) << body;
  }
  // A part cut off inside a tag is refused, and so is a reference to an undeclared entity.
  EXPECT_FALSE(readSharedStrings("<sst><si><t>cut</t></si><si><t"));
  EXPECT_FALSE(readSharedStrings(sst("<si><t>&bogus;</t></si>")));
}

TEST(Xlsx, ArrayAndSharedFormulas) {
  // B1 is the master of shared formula 0; B2 and B3 carry only si="0" and take its text moved by
  // their row offset. C1:C3 is a legacy array and E1:F2 a dynamic array marked with cm.
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" "
      "si=\"0\">A1*$A$1+SUM(A$1:A1)</f><v>2</v></c>"
      "<c r=\"C1\"><f t=\"array\" ref=\"C1:C3\">SUM(A1:A3*B1:B3)</f><v>9</v></c>"
      "<c r=\"E1\" cm=\"1\"><f t=\"array\" ref=\"E1:F2\">_xlfn._xlws.SORT(A1:B2)</f><v>1</v></c><c "
      "r=\"F1\"><v>2</v></c></row>"
      "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c><c r=\"C2\"><v>9</v></c>"
      "<c r=\"E2\"><v>3</v></c></row>"
      "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>6</v></c><c r=\"C3\"/></row>"
      "<row r=\"4\"><c r=\"D4\"><f>C3</f><v>0</v></c></row>";
  const Sheet sheet = onlySheet(xlsx({{"S", "worksheet", worksheet(rows)}}));
  // B2 is one row below B1, so A1 becomes A2, $A$1 stays and A$1:A1 becomes A$1:A2. Each cell of
  // an array range other than its anchor shows 数组公式 with the range, whatever value it holds or
  // lacks, as the empty C3 shows.
  EXPECT_EQ(render(sheet),
            "A1 number 1\n"
            "B1 formula =A1*$A$1+SUM(A$1:A1)\n"
            "C1 formula =SUM(A1:A3*B1:B3) [C1:C3]\n"
            "E1 formula =_xlfn._xlws.SORT(A1:B2) [E1:F2]\n"
            "F1 formula 数组公式 [E1:F2]\n"
            "B2 formula =A2*$A$1+SUM(A$1:A2)\n"
            "C2 formula 数组公式 [C1:C3]\n"
            "E2 formula 数组公式 [E1:F2]\n"
            "B3 formula =A3*$A$1+SUM(A$1:A3)\n"
            "C3 formula 数组公式 [C1:C3]\n"
            "D4 formula =C3\n");
}

TEST(Xlsx, FormulaReferencesShift) {
  struct Case {
    const char* why;
    const char* formula;
    // Offsets added to every relative row and column part.
    int rows, columns;
    const char* shifted;
  };
  // In the first case, 2 rows and 1 column take A1 to B3, $B2 to $B4 and C$3 to D$3, and leave
  // $D$4. A1 moved up one row lands on row 0, which gives #REF!. Quoted text, function names such
  // as LOG10, defined names, bracketed table columns and the exponent in 1E+5 are not references.
  const Case cases[] = {
      {"relative parts move, $ parts stay", "A1+$B2+C$3+$D$4", 2, 1, "B3+$B4+D$3+$D$4"},
      {"ranges and other sheets", "SUM(Sheet2!A1:B2,'My Sheet'!C3)", 1, 0,
       "SUM(Sheet2!A2:B3,'My Sheet'!C4)"},
      {"strings, functions and names stay", "IF(A1=\"B2\",LOG10(A1),Total)", 1, 1,
       "IF(B2=\"B2\",LOG10(B2),Total)"},
      {"whole columns and rows", "SUM(A:B)+SUM(1:2)+SUM($C:$C)", 1, 1,
       "SUM(B:C)+SUM(2:3)+SUM($C:$C)"},
      {"leaving the sheet is #REF!", "A1", -1, 0, "#REF!"},
      {"structured references stay", "SUM(Table1[Col A1])", 3, 3, "SUM(Table1[Col A1])"},
      {"numbers with exponents stay", "1E+5*A1", 1, 0, "1E+5*A2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(shiftFormula(c.formula, c.rows, c.columns), c.shifted);
  }
}

TEST(Xlsx, NumbersAndDates) {
  // Plain digits are kept from 1e-6 up to 1e20, and exponent form starts at 1e21 and at 1.5e-7; -0
  // shows as 0, and 0.1 + 0.2 keeps its shortest exact form.
  const std::pair<double, const char*> numbers[] = {{1e21, "1e+21"},
                                                    {1e20, "100000000000000000000"},
                                                    {1e-6, "0.000001"},
                                                    {1.5e-7, "1.5e-7"},
                                                    {-0.0, "0"},
                                                    {-2.5, "-2.5"},
                                                    {0.1 + 0.2, "0.30000000000000004"},
                                                    {123456.789, "123456.789"},
                                                    {-1.25e-10, "-1.25e-10"}};
  for (const auto& [value, text] : numbers) EXPECT_EQ(formatNumber(value), text) << text;

  struct DateCase {
    double serial;
    bool date1904;
    const char* iso;  // nullptr: not a date the spreadsheet shows
  };
  // Serial 60 is skipped: the 1900 system counts a 29 February 1900 that never existed, so 59 and
  // 61 fall on consecutive calendar days. 45352.999999 is 86 399 913.6 ms into the day and is
  // expected as .914.
  const DateCase dates[] = {
      {1, false, "1900-01-01T00:00:00.000Z"},
      {59, false, "1900-02-28T00:00:00.000Z"},
      {61, false, "1900-03-01T00:00:00.000Z"},
      {45352, false, "2024-03-01T00:00:00.000Z"},
      {45352.999999, false, "2024-03-01T23:59:59.914Z"},
      // The 1904 system: day 0 is 1904-01-01, so the same serial is 1462 days later.
      {0, true, "1904-01-01T00:00:00.000Z"},
      {43890, true, "2024-03-01T00:00:00.000Z"},
      {-1, false, nullptr},
      {2958466, false, nullptr},
  };
  for (const auto& d : dates) {
    SCOPED_TRACE(d.serial);
    const auto iso = serialToIsoDate(d.serial, d.date1904);
    if (d.iso == nullptr) {
      EXPECT_FALSE(iso.has_value());
    } else {
      EXPECT_EQ(iso.value_or("none"), d.iso);
    }
  }

  // Colours in brackets, quoted literals, General and the E of scientific notation must not make a
  // date. Date or time letters outside quotes, a locale prefix, elapsed [h] and the 上午/下午 marker
  // must.
  const std::pair<const char*, bool> formats[] = {
      {"yyyy-mm-dd", true},     {"h:mm AM/PM", true},       {"[$-804]yyyy\"年\"m\"月\"", true},
      {"m\"月\"d\"日\"", true}, {"[h]:mm:ss", true},        {"0.00", false},
      {"[Red]0.00", false},     {"General", false},         {"\"day\" 0", false},
      {"0.00E+00", false},      {"#,##0_);(#,##0)", false}, {"上午/下午h\"时\"", true}};
  for (const auto& [code, isDate] : formats) EXPECT_EQ(isDateFormatCode(code), isDate) << code;
}

TEST(Xlsx, DateSystem1904) {
  // Style 1 uses built-in format 14, a date; under date1904 serial 43890 lands on the date serial
  // 45352 gives in the 1900 system.
  const std::string styles = "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
  const std::string rows = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43890</v></c></row>";
  const Sheet sheet = onlySheet(
      xlsx({{"S", "worksheet", worksheet(rows)}}, "", styles, "<workbookPr date1904=\"1\"/>"));
  EXPECT_EQ(render(sheet), "A1 date 2024-03-01T00:00:00.000Z\n");
}

TEST(Xlsx, SheetKindsAndRefusals) {
  const std::string one = worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  const std::string chart = "<chartsheet xmlns=\"" + kMain + "\"/>";
  auto names = [](const Result<std::vector<Sheet>>& read) {
    std::string out;
    if (!read.ok()) return "refused: " + read.error();
    for (const auto& s : read.value()) out += s.name + ";";
    return out;
  };
  // W and E are kept. C is a chartsheet and M a macrosheet by relationship. D is related as a
  // worksheet but has a dialogsheet root and is still dropped, so the root element also decides. E
  // is empty but kept.
  EXPECT_EQ(names(readXlsx(xlsx({{"C", "chartsheet", chart},
                                 {"W", "worksheet", one},
                                 {"M", "macrosheet", worksheet("", "macrosheet")},
                                 {"D", "worksheet", worksheet("", "dialogsheet")},
                                 {"E", "worksheet", worksheet("")}}))),
            "W;E;");

  struct Refused {
    const char* why;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::pair<std::string, std::string>> ods = {
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}};
  std::vector<std::pair<std::string, std::string>> docx = {
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"r\" Type=\"" +
           kRelTypes +
           "officeDocument\" Target=\"word/document.xml\"/>"
           "</Relationships>"},
      {"word/document.xml", "<w:document xmlns:w=\"x\"/>"}};
  // Each of these must fail. The cases are a workbook with no worksheet left, a related part that
  // is absent, packages of other formats, a row past 1048576, a column past XFD, shared string
  // index 3 with no shared-strings part, and any DOCTYPE.
  const Refused refused[] = {
      {"only a chart sheet", xlsx({{"C", "chartsheet", chart}})},
      {"a listed sheet is missing", xlsx({{"W", "worksheet", one}, {"Gone", "worksheet", ""}})},
      {"an OpenDocument spreadsheet", ooxml::testing::zipOf(ods)},
      {"a Word document", ooxml::testing::zipOf(docx)},
      {"a row beyond the grid",
       xlsx({{"W", "worksheet", worksheet("<row r=\"1048577\"><c><v>1</v></c></row>")}})},
      {"a column beyond the grid",
       xlsx({{"W", "worksheet", worksheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")}})},
      {"a shared string that does not exist",
       xlsx({{"W", "worksheet", worksheet("<row><c t=\"s\"><v>3</v></c></row>")}})},
      {"a DOCTYPE (entity expansion)",
       xlsx({{"W", "worksheet",
              "<!DOCTYPE x [<!ENTITY a \"aaaaaaaa\">]><worksheet xmlns=\"" + kMain +
                  "\"><sheetData><row><c "
                  "t=\"inlineStr\"><is><t>&a;</t></is></c></row></sheetData></worksheet>"}})},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.why);
    EXPECT_FALSE(readXlsx(r.bytes).ok());
  }
}

TEST(Xlsx, HostileSizesAreRefusedNotAllocated) {
  std::string rows;
  // Twenty rows with one cell each make 20 cells, over the maxCells of 10 below.
  for (int r = 1; r <= 20; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c><v>1</v></c></row>";
  const auto bytes = xlsx({{"W", "worksheet", worksheet(rows)}});
  XlsxLimits fewCells;
  fewCells.maxCells = 10;
  EXPECT_FALSE(readXlsx(bytes, fewCells).ok());
  XlsxLimits smallParts;
  smallParts.zip.maxEntryBytes = 200;  // the sheet part inflates past this
  EXPECT_FALSE(readXlsx(bytes, smallParts).ok());
  // The same bytes read under the default limits, so both refusals come from the lowered limits.
  EXPECT_TRUE(readXlsx(bytes).ok());
  // A phantom dimension costs nothing: only cells that exist are kept.
  const auto phantom = xlsx({{"W", "worksheet",
                              "<worksheet xmlns=\"" + kMain +
                                  "\"><dimension ref=\"A1:XFD1048576\"/>"
                                  "<sheetData><row r=\"1048576\"><c "
                                  "r=\"XFD1048576\"><v>1</v></c></row></sheetData></worksheet>"}});
  EXPECT_EQ(render(onlySheet(phantom)), "XFD1048576 number 1\n");
}

TEST(Workbook, PathByExtensionAndMagic) {
  auto bytesOf = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  const std::string message =
      "无法读取「t.xlsx」的 Excel 工作簿，请确认文件可打开且未加密，或另存为 .xlsx 后重试";
  // The upper-case extension still takes the text path, and the sheet keeps its source lines.
  auto csv = readWorkbook(bytesOf("a,b\n1,2"), "T.CSV");
  ASSERT_TRUE(csv.ok());
  ASSERT_EQ(csv->size(), 1u);
  EXPECT_TRUE(csv->front().sourceLines.has_value());
  // A text table is never looked at as a package, whatever its bytes.
  auto gbk = readWorkbook(bytesOf("\xD6\xD0,\xCE\xC4"), "t.csv");
  ASSERT_FALSE(gbk.ok());
  EXPECT_EQ(gbk.error(), "「t.csv」无法解码为正文。请选择受支持的文档，或将文本另存为 UTF-8。");
  // Text named .xlsx matches neither leading-byte form and gets the workbook message.
  auto text = readWorkbook(bytesOf("a,b"), "t.xlsx");
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), message);
  auto xlsxBytes = xlsx({{"W", "worksheet", worksheet("<row><c><v>1</v></c></row>")}});
  EXPECT_TRUE(readWorkbook(xlsxBytes, "t.xlsx").ok());
  // Half a package still begins with the ZIP bytes, so readXlsx is tried, fails, and the same
  // message results.
  xlsxBytes.resize(xlsxBytes.size() / 2);
  auto cut = readWorkbook(xlsxBytes, "t.xlsx");
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error(), message);
}

// The cell at `address` of the named sheet, or null.
TEST_F(CorpusSweep, WorkbooksRead) {
  // A failed read is recorded and gives an empty vector, so the sweep continues past it.
  auto read = [&](const std::string& file) {
    auto book =
        readWorkbook(readFile(corpus_ / file), std::filesystem::path(file).filename().string());
    EXPECT_TRUE(book.ok()) << file << ": " << (book.ok() ? "" : book.error());
    return book.ok() ? std::move(book).value() : std::vector<Sheet>{};
  };
  // Every .xlsx in the folder must read, including the files checked in detail below.
  for (const auto& entry : std::filesystem::directory_iterator(corpus_ / "xlsx")) {
    if (entry.path().extension() == ".xlsx") read("xlsx/" + entry.path().filename().string());
  }
  // The same serials in the two date systems show dates 1462 days apart.
  const auto d1900 = read("xlsx/1900.xlsx");
  const auto d1904 = read("xlsx/1904.xlsx");
  // B1 holds serial 1 in both files, which is 1900-01-01 in one system and 1904-01-02 in the
  // other.
  const struct {
    const char* address;
    const char* in1900;
    const char* in1904;
  } dates[] = {{"B1", "1900-01-01T00:00:00.000Z", "1904-01-02T00:00:00.000Z"},
               {"B3", "1900-04-20T00:00:00.000Z", "1904-04-21T00:00:00.000Z"},
               {"B5", "1930-06-02T00:00:00.000Z", "1934-06-03T00:00:00.000Z"}};
  for (const auto& d : dates) {
    const auto* a = cellAt(d1900, "Sheet1", d.address);
    const auto* b = cellAt(d1904, "Sheet1", d.address);
    ASSERT_TRUE(a != nullptr && b != nullptr) << d.address;
    EXPECT_EQ(a->value, d.in1900);
    EXPECT_EQ(b->value, d.in1904);
  }
  // B1 is expected to hold a single \n line break, and B2 the formula that builds the text with
  // CHAR(13)&CHAR(10).
  const auto crlf = read("xlsx/crlf.xlsx");
  ASSERT_NE(cellAt(crlf, "Sheet1", "B1"), nullptr);
  EXPECT_EQ(cellAt(crlf, "Sheet1", "B1")->value, "abc\ndef");
  EXPECT_EQ(cellAt(crlf, "Sheet1", "B2")->value, "=\"abc\"&CHAR(13)&CHAR(10)&\"def\"");
  // Strict Open XML reads like the transitional form of the same workbook, hidden sheets kept.
  const auto transitional = read("xlsx/sheet_visibility.xlsx");
  EXPECT_EQ(sheets::toJson(read("xlsx/sheet_visibility_strict.xlsx")),
            sheets::toJson(transitional));
  // Three sheets means the hidden ones are kept alongside the visible one.
  EXPECT_EQ(transitional.size(), 3u);
  // A page header turned footer changes no cell.
  EXPECT_EQ(sheets::toJson(read("xlsx/45540_classic_Header.xlsx")),
            sheets::toJson(read("xlsx/45540_classic_Footer.xlsx")));
  // The expected date keeps millisecond precision.
  const auto streamed = read("xlsx/xlsx-stream-d-date-cell.xlsx");
  ASSERT_NE(cellAt(streamed, "Sheet1", "B5"), nullptr);
  EXPECT_EQ(cellAt(streamed, "Sheet1", "B5")->value, "2014-02-14T08:27:48.765Z");

  // The sep= line stays as the first source line rather than being consumed.
  const auto sep = read("csv/sep.csv");
  ASSERT_EQ(sep.size(), 1u);
  EXPECT_EQ(sep[0].sourceLines->front(), "sep=;");
  // These two only have to read.
  read("csv/utf-16le_encoded.csv");
  read("csv/quotes_and_newlines.csv");
  // Legacy encodings are refused by the strict decoder, naming the file.
  auto big5 = readWorkbook(readFile(corpus_ / "csv/characters.csv"), "characters.csv");
  ASSERT_FALSE(big5.ok());
  EXPECT_EQ(big5.error(),
            "「characters.csv」无法解码为正文。请选择受支持的文档，或将文本另存为 UTF-8。");
}

}  // namespace
}  // namespace quillo::intake
