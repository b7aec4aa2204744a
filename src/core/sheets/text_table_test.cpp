/*
 * Checks parseTextTable on small texts rendered as row numbers and address=value pairs. The cases
 * cover separators, quoting, line breaks and empty input, then the sourceLines kept beside the
 * cells, and columnLetters at its boundaries.
 */
#include "core/sheets/text_table.h"

#include <gtest/gtest.h>

namespace quillo::sheets {
namespace {

// Rows as "number:address=value|address=value", rows joined by " / ".
std::string render(const Sheet& sheet) {
  std::string out;
  for (const auto& row : sheet.rows) {
    if (!out.empty()) out += " / ";
    out += std::to_string(row.number) + ":";
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const auto& cell = row.cells[i];
      if (i > 0) out += "|";
      // Every case also checks that each cell is text and that its address agrees with its column
      // and row number.
      EXPECT_EQ(cell.type, CellType::Text);
      EXPECT_EQ(cell.address, cellAddress(cell.column, row.number));
      out += cell.address + "=" + cell.value;
    }
  }
  return out;
}

TEST(TextTable, CellsAndRows) {
  struct Case {
    const char* why;
    std::string text;
    const char* ext;
    const char* rows;
  };
  const Case cases[] = {
      {"values are never interpreted", "007,=1+1,TRUE", "csv", "1:A1=007|B1==1+1|C1=TRUE"},
      {"an empty field makes no cell", "a,,c", "csv", "1:A1=a|C1=c"},
      {"white space is kept", " a , b", "csv", "1:A1= a |B1= b"},
      {"a blank line keeps its row number", "a\n\nb", "csv", "1:A1=a / 3:A3=b"},
      {"a final line break adds no row", "a\nb\n", "csv", "1:A1=a / 2:A2=b"},
      {"CR LF and lone CR end rows", "a\r\nb\rc", "csv", "1:A1=a / 2:A2=b / 3:A3=c"},
      {"tsv splits at tabs only", "a,b\tc", "tsv", "1:A1=a,b|B1=c"},
      {"sep= names the separator", "sep=;\na;b,c", "csv", "1:A1=a|B1=b,c"},
      {"sep= with a multi-byte separator", "sep=；\na；b", "csv", "1:A1=a|B1=b"},
      {"SEP= in capitals is data", "SEP=;\na", "csv", "1:A1=SEP=; / 2:A2=a"},
      {"sep= needs exactly one character", "sep=;;\na", "csv", "1:A1=sep=;; / 2:A2=a"},
      {"a quoted field keeps separators and breaks", "\"a,b\nc\",d", "csv", "1:A1=a,b\nc|B1=d"},
      {"doubled quotes become one", "\"say \"\"hi\"\"\"", "csv", "1:A1=say \"hi\""},
      {"quotes inside a field are ordinary", "a\"b,c\"", "csv", "1:A1=a\"b|B1=c\""},
      {"text after a closing quote stays", "\"ab\"c,d", "csv", "1:A1=abc|B1=d"},
      {"an empty quoted field makes no cell", "\"\",x", "csv", "1:B1=x"},
      {"an unclosed quote runs to the end", "a,\"b\nc", "csv", "1:A1=a|B1=b\nc"},
      {"a quoted break does not number a row", "\"x\ny\"\nz", "csv", "1:A1=x\ny / 2:A2=z"},
      {"empty text has no rows", "", "csv", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Sheet sheet = parseTextTable(c.text, c.ext);
    EXPECT_EQ(sheet.name, "Sheet1");
    EXPECT_EQ(render(sheet), c.rows);
  }
}

TEST(TextTable, SourceLinesAreTheNormalisedText) {
  // The final CR LF becomes an LF that adds an empty last line but no row. The quoted CR LF
  // becomes an LF inside B1, and the sep line stays as the first line.
  const Sheet sheet = parseTextTable("sep=;\r\na;\"b\r\nc\"\r\n", "csv");
  ASSERT_TRUE(sheet.sourceLines.has_value());
  EXPECT_EQ(*sheet.sourceLines, (std::vector<std::string>{"sep=;", "a;\"b", "c\"", ""}));
  EXPECT_EQ(render(sheet), "1:A1=a|B1=b\nc");
}

TEST(TextTable, ColumnLetters) {
  const std::pair<std::size_t, const char*> cases[] = {
      {0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
  for (const auto& [index, letters] : cases) EXPECT_EQ(columnLetters(index), letters) << index;
}

}  // namespace
}  // namespace quillo::sheets
