#include "core/intake/workbook_xls.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/intake/corpus_sweep.h"
#include "core/intake/workbook.h"
#include "core/intake/workbook_testing.h"
#include "core/intake/workbook_xls_formula.h"

namespace quillo::intake {
namespace {

using sheets::Sheet;
using testing::cellAt;
using testing::readFile;
using testing::render;
using Bytes = std::vector<std::uint8_t>;

// ---- Building BIFF streams by hand ----------------------------------------------------------

struct Body {
  // Bytes collected so far; every writer below appends to the end and returns *this, so calls can
  // be chained.
  Bytes b;
  Body& u8(unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  // Writes the low byte first, so u16(0x0600) gives 00 06, the little-endian order BIFF uses; u32
  // is built the same way from two u16 halves.
  Body& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Body& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Body& f64(double v) {
    // memcpy copies the IEEE-754 bit pattern without breaking aliasing rules, and the loop then
    // writes it low byte first, the way u16 and u32 do.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) u8(static_cast<unsigned>((bits >> (8 * i)) & 0xFF));
    return *this;
  }
  Body& raw(std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Body& raw(const Bytes& bytes) {
    b.insert(b.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // BIFF8 string of Latin-1 characters, 8 or 16-bit length, compressed.
  Body& str8(std::string_view latin1, bool longLength) {
    // The length counts characters, so a long length is needed wherever the record layout calls
    // for a 16-bit count.
    if (longLength) {
      u16(static_cast<unsigned>(latin1.size()));
    } else {
      u8(static_cast<unsigned>(latin1.size()));
    }
    // The flags byte 0 marks the characters as compressed, one byte each, which is why the Latin-1
    // bytes go in unchanged.
    return u8(0).raw(latin1);
  }
  // BIFF8 string in UTF-16, 16-bit length.
  Body& wide(std::u16string_view text) {
    // text.size() counts UTF-16 code units, so a character outside the BMP adds 2 to the length.
    // The flags byte 1 marks two bytes per character.
    u16(static_cast<unsigned>(text.size())).u8(1);
    for (const char16_t c : text) u16(c);
    return *this;
  }
};

struct Rec {
  std::uint16_t type;
  Bytes body;
};

// Writes the 4-byte record header (type, then body length) followed by the body. The length field
// is 16 bits, so a body has to stay below 65536 bytes to round-trip.
void append(Bytes& out, const Rec& r) {
  Body h;
  h.u16(r.type).u16(static_cast<unsigned>(r.body.size()));
  out.insert(out.end(), h.b.begin(), h.b.end());
  out.insert(out.end(), r.body.begin(), r.body.end());
}

// BOF record for BIFF8 (version 0x0600). The kind is 0x0005 for the globals in workbook8; the
// tests pass 0x10 for worksheets and dialog sheets and 0x20 for chart sheets.
Rec bof8(unsigned kind) { return {0x0809, Body().u16(0x0600).u16(kind).u32(0).u32(0).b}; }
Rec eof() { return {0x000A, {}}; }
Rec number(unsigned row, unsigned col, unsigned xf, double v) {
  return {0x0203, Body().u16(row).u16(col).u16(xf).f64(v).b};
}
// Formula cell at XF 0 with a cached result of 0 and zeroed option fields, followed by the token
// length and the tokens. extra holds data that follows the tokens, such as array-constant values.
Rec formula8(unsigned row, unsigned col, const Bytes& tokens, const Bytes& extra = {}) {
  Body b;
  b.u16(row).u16(col).u16(0).f64(0).u16(0).u32(0).u16(static_cast<unsigned>(tokens.size()));
  return {0x0006, b.raw(tokens).raw(extra).b};
}

struct BiffSheet {
  std::string name;
  // The type written into each sheet-list record; bofKind is the kind written in the sheet's own
  // BOF.
  unsigned sheetType = 0;  // BOUNDSHEET: 0 worksheet, 2 chart
  unsigned bofKind = 0x10;
  std::vector<Rec> records;
};

// A BIFF8 workbook stream: globals (with `globals` before the sheet list), then the sheets.
Bytes workbook8(const std::vector<Rec>& globals, const std::vector<BiffSheet>& sheets) {
  // Builds the whole stream for a given set of sheet offsets and also returns where each sheet's
  // BOF ended up. If offsets is empty, every listed offset is written as 0.
  auto build = [&](const std::vector<std::uint32_t>& offsets) {
    Bytes out;
    append(out, bof8(0x0005));
    for (const auto& r : globals) append(out, r);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      // The sheet-list record: the offset of the sheet's BOF, a visibility byte of 0, the sheet
      // type, and the name with an 8-bit length.
      append(out, {0x0085, Body()
                               .u32(offsets.empty() ? 0 : offsets[i])
                               .u8(0)
                               .u8(sheets[i].sheetType)
                               .str8(sheets[i].name, false)
                               .b});
    }
    append(out, eof());
    std::vector<std::uint32_t> at;
    for (const auto& s : sheets) {
      at.push_back(static_cast<std::uint32_t>(out.size()));
      append(out, bof8(s.bofKind));
      for (const auto& r : s.records) append(out, r);
      append(out, eof());
    }
    return std::make_pair(out, at);
  };
  // Two passes. The first pass writes zero offsets only to learn where each sheet begins. Each
  // offset is a fixed 4 bytes, so the second pass puts every record at the same place and its
  // listed offsets are correct.
  return build(build({}).second).first;
}

// The stream inside an OLE compound file, as Excel stores it (sectors of 512 bytes, version 3;
// 4096 makes a version 4 file).
Bytes ole(const Bytes& stream, const char* name = "Workbook", std::size_t sectorSize = 512) {
  // gsf_init is called on every use, before the first GSF object is created.
  gsf_init();
  GsfOutput* memory = gsf_output_memory_new();
  // The sector size picks the compound file's big-block size; 64 is the small-block size for
  // streams kept in the mini stream.
  GsfOutfile* file = gsf_outfile_msole_new_full(memory, sectorSize, 64);
  GsfOutput* child = gsf_outfile_new_child(file, name, FALSE);
  gsf_output_write(child, stream.size(), stream.data());
  gsf_output_close(child);
  g_object_unref(child);
  // The file has to be closed, which writes the header, FAT and directory, before its bytes are
  // taken from the memory output. The bytes are copied into out before the last reference to
  // memory is dropped.
  gsf_output_close(GSF_OUTPUT(file));
  g_object_unref(file);
  const auto* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
  Bytes out(data, data + gsf_output_size(memory));
  g_object_unref(memory);
  return out;
}

// A failed read is reported as a test failure but yields an empty list, so the caller's size
// checks fail instead of the test crashing.
std::vector<Sheet> readOk(const Bytes& bytes) {
  auto read = readXls(bytes);
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error());
  return read.ok() ? std::move(read).value() : std::vector<Sheet>{};
}

// Expects exactly one sheet; an empty book renders as "", which then fails the caller's string
// comparison.
std::string renderOnly(const Bytes& bytes) {
  const auto book = readOk(bytes);
  EXPECT_EQ(book.size(), 1u);
  return book.empty() ? "" : render(book.front());
}

// ---- Workbooks written by a real writer ------------------------------------------------------

// The same cells written as .xls and .xlsx by two independent Python writers.
struct Twins {
  // Sheets read from the .xls file and from the .xlsx file, in workbook order.
  std::vector<Sheet> xls, xlsx;
};

// Drops each rendered line whose address is exactly the given one. Matching on the address plus a
// space keeps C10 when C1 is removed.
std::string withoutCell(const std::string& rendered, const std::string& address) {
  std::string out;
  std::size_t start = 0;
  while (start < rendered.size()) {
    const std::size_t end = rendered.find('\n', start);
    const std::string line = rendered.substr(start, end - start + 1);
    if (!line.starts_with(address + " ")) out += line;
    // When no newline remains, start jumps to the end and the loop stops.
    start = end == std::string::npos ? rendered.size() : end + 1;
  }
  return out;
}

Twins writeTwins(bool dates1904) {
  // The directory name includes the test's random seed, and a "-1904" suffix for the 1904 run, so
  // the two runs write to different places.
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("quillo-xls-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       (dates1904 ? "-1904" : ""));
  std::filesystem::create_directories(dir);
  const std::string prefix = (dir / "twins").string();
  // QUILLO_FIXTURE_DIR has to be a string literal, since it is joined to its neighbours by literal
  // concatenation; the prefix is passed in single quotes to the shell.
  const std::string command = std::string(QUILLO_PYTHON) +
                              " " QUILLO_FIXTURE_DIR "/xls/write_twins.py '" + prefix + "'" +
                              (dates1904 ? " 1904" : "");
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Twins out;
  out.xls = readOk(readFile(prefix + ".xls"));
  // The .xlsx twin goes through the general readWorkbook entry, while the .xls file goes straight
  // to readXls.
  auto xlsx = readWorkbook(readFile(prefix + ".xlsx"), "twins.xlsx");
  EXPECT_TRUE(xlsx.ok());
  if (xlsx.ok()) out.xlsx = std::move(xlsx).value();
  // The directory is removed only after both files are read into memory.
  std::filesystem::remove_all(dir);
  return out;
}

TEST(Xls, WrittenWorkbookReadsLikeItsXlsxTwin) {
  const Twins twins = writeTwins(false);
  ASSERT_EQ(twins.xls.size(), 3u);
  ASSERT_EQ(twins.xlsx.size(), 3u);
  // The generated workbook has three sheets in both formats, compared pair by pair by name and
  // rendering.
  for (std::size_t i = 0; i < twins.xls.size(); ++i) {
    SCOPED_TRACE(twins.xlsx[i].name);
    EXPECT_EQ(twins.xls[i].name, twins.xlsx[i].name);
    // openpyxl writes 0.1 + 0.2 rounded to "0.3"; the .xls holds the double itself.
    EXPECT_EQ(withoutCell(render(twins.xls[i]), "C1"), withoutCell(render(twins.xlsx[i]), "C1"));
  }
  // And what both say, for the cases that matter most.
  const struct {
    const char* address;
    const char* value;
  } expected[] = {
      {"A1", "名称"},
      {"C1", "0.30000000000000004"},
      {"E1", "#DIV/0!"},
      {"B2", "0"},
      {"C2", "1e+21"},
      {"D2", "1.5e-7"},
      {"A3", "2024-03-01T00:00:00.000Z"},
      {"B3", "2023-12-31T23:59:30.000Z"},
      {"C3", "45000"},
      {"D3", "1900-03-01T00:00:00.000Z"},
      {"F3", "3"},
      {"F5", "='Other sheet'!A1+'Other sheet'!$B$2"},
      {"H5", "=ROUND(B1*10%,2)"},
  };
  // These cells are looked up on the sheet named 数据 in the .xls reading only. C1 is checked here
  // because the twin comparison above leaves it out.
  for (const auto& e : expected) {
    const auto* cell = cellAt(twins.xls, "数据", e.address);
    ASSERT_NE(cell, nullptr) << e.address;
    EXPECT_EQ(cell->value, e.value) << e.address;
  }
}

TEST(Xls, DateSystem1904ShowsTheSpreadsheetsDates) {
  const Twins twins = writeTwins(true);
  ASSERT_FALSE(twins.xls.empty());
  // Only the first sheet is compared, again without C1. A3 must show the same date as in the 1900
  // run, so the 1904 offset is applied when the date is read.
  EXPECT_EQ(withoutCell(render(twins.xls[0]), "C1"), withoutCell(render(twins.xlsx[0]), "C1"));
  ASSERT_NE(cellAt(twins.xls, "数据", "A3"), nullptr);
  EXPECT_EQ(cellAt(twins.xls, "数据", "A3")->value, "2024-03-01T00:00:00.000Z");
}

// ---- Hand-built records -----------------------------------------------------------------------

TEST(Xls, TextInCodePagesAndUnicode) {
  // BIFF5 byte strings follow CODEPAGE; BIFF8 strings are Latin-1 or UTF-16 by their flags.
  const struct {
    const char* why;
    unsigned codePage;
    std::string bytes;
    const char* text;
  } cases[] = {
      {"simplified Chinese (GBK)", 936, "\xD6\xD0\xCE\xC4", "中文"},
      {"traditional Chinese (Big5)", 950, "\xA4\xA4\xA4\xE5", "中文"},
      {"Cyrillic", 1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
      {"Macintosh Roman", 10000, "caf\x8E", "café"},
      {"Excel's own number for Windows-1252", 32769, "caf\xE9 \x80", "café €"},
      {"an unknown code page reads as Windows-1252", 4242, "caf\xE9", "café"},
  };
  // Each case writes a minimal BIFF5 stream: BOF at version 0x0500, the CODEPAGE record 0x0042
  // holding the case's number, and a LABEL at A1 with a 16-bit byte length followed by the raw
  // bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Bytes stream;
    append(stream, {0x0809, Body().u16(0x0500).u16(0x0010).u32(0).b});
    append(stream, {0x0042, Body().u16(c.codePage).b});
    append(stream,
           {0x0204,
            Body().u16(0).u16(0).u16(0).u16(static_cast<unsigned>(c.bytes.size())).raw(c.bytes).b});
    append(stream, eof());
    // BIFF5 files keep their workbook in a stream named "Book", so this also checks that the
    // reader accepts that name.
    EXPECT_EQ(renderOnly(ole(stream, "Book")), std::string("A1 text ") + c.text + "\n");
  }

  Body wide;  // BIFF8 LABEL in UTF-16 with a character outside the BMP
  // A LABEL at B1 with a length of 3 UTF-16 units in 6 bytes: one BMP character plus a surrogate
  // pair that must be joined into one character.
  wide.u16(0).u16(1).u16(0).u16(3).u8(1).raw(std::string("\x2D\x4E\x3D\xD8\x00\xDE", 6));
  const auto book = workbook8(
      {}, {{"S",
            0,
            0x10,
            {{0x0204, wide.b}, {0x0204, Body().u16(0).u16(0).u16(0).str8("d\xE9j\xE0", true).b}}}});
  // The B1 record comes before the A1 record, yet A1 is rendered first, so the output is ordered
  // by cell and not by record order.
  EXPECT_EQ(renderOnly(ole(book)), "A1 text déjà\nB1 text 中😀\n");
}

TEST(Xls, SharedStringsRunAcrossContinueRecords) {
  // "ab" + "中文" split: the first part compressed, the CONTINUE switches to UTF-16 with its own
  // flags byte; then a rich string whose runs sit in the next CONTINUE, and a plain one.
  Body sst;
  // Total and unique string counts, both 3.
  sst.u32(3).u32(3);
  // The first string claims 4 characters but only 2 fit before the record ends; the remaining 2
  // come from the first CONTINUE.
  sst.u16(4).u8(0).raw("ab");
  Body cont1;
  // The CONTINUE begins with a fresh flags byte (1, UTF-16) for the rest of the split string, then
  // holds 4 bytes of UTF-16.
  cont1.u8(1).raw(std::string("\x2D\x4E\x87\x65", 4));
  // Flags 0x08 marks a rich string whose next field is the run count (1). After the three
  // characters, its 4 bytes of run data sit in the next CONTINUE.
  cont1.u16(3).u8(0x08).u16(1).raw("red");
  Body cont2;
  cont2.u16(0).u16(1);  // the rich text run: no flags byte before non-character data
  cont2.str8("plain", true);
  // Each LABELSST record (0x00FD) holds a row, column, XF and a 32-bit index into the table, here
  // 0, 1 and 2 for A1, B1 and C1.
  const auto book = workbook8({{0x00FC, sst.b}, {0x003C, cont1.b}, {0x003C, cont2.b}},
                              {{"S",
                                0,
                                0x10,
                                {{0x00FD, Body().u16(0).u16(0).u16(0).u32(0).b},
                                 {0x00FD, Body().u16(0).u16(1).u16(0).u32(1).b},
                                 {0x00FD, Body().u16(0).u16(2).u16(0).u32(2).b}}}});
  EXPECT_EQ(renderOnly(ole(book)), "A1 text ab中文\nB1 text red\nC1 text plain\n");

  // An index past the table is refused, not read.
  const auto bad = workbook8({{0x00FC, Body().u32(0).u32(0).b}},
                             {{"S", 0, 0x10, {{0x00FD, Body().u16(0).u16(0).u16(0).u32(5).b}}}});
  EXPECT_FALSE(readXls(ole(bad)).ok());
}

TEST(Xls, NumbersDatesAndCellKinds) {
  // XF 0 General, 1 the built-in date 14, 2 a custom CJK date, 3 a custom decimal format.
  const std::vector<Rec> globals = {
      {0x041E, Body().u16(164).wide(u"yyyy\"年\"m\"月\"d\"日\"").b},
      {0x041E, Body().u16(165).str8("#,##0.00_);[Red](#,##0.00)", true).b},
      {0x00E0, Body().u16(0).u16(0).raw(Bytes(16, 0)).b},
      {0x00E0, Body().u16(0).u16(14).raw(Bytes(16, 0)).b},
      {0x00E0, Body().u16(0).u16(164).raw(Bytes(16, 0)).b},
      {0x00E0, Body().u16(0).u16(165).raw(Bytes(16, 0)).b},
  };
  // Every pair is an XF followed by an RK value. The low 2 bits of an RK are flags: bit 1 means a
  // 30-bit integer and bit 0 means divide by 100. So (12345<<2)|3 reads as 123.45 in XF 3, and
  // (45352<<2)|2 reads as 45352 in the date XF 1.
  Body mulrk;  // B2:D2, the last an RK integer divided by 100 in a date XF
  // Row 1, starting at column 1; the trailing u16(3) is the last column, so the three values land
  // in B2, C2 and D2.
  mulrk.u16(1).u16(1);
  mulrk.u16(0).u32(0x3FF00000u);           // 1.0 as the high bits of a double
  mulrk.u16(3).u32((12345u << 2) | 0x3u);  // 123.45
  mulrk.u16(1).u32((45352u << 2) | 0x2u);  // 45352 in the date XF
  mulrk.u16(3);
  // A1–C1 show that the XF's format decides the kind: XF 1 and XF 2 render as dates, and XF 3's
  // custom decimal format stays a number.
  const auto book = workbook8(
      globals,
      {{"S",
        0,
        0x10,
        {number(0, 0, 1, 45352.5),
         number(0, 1, 2, 45352),
         number(0, 2, 3, 45352),
         {0x027E, Body().u16(0).u16(3).u16(0).u32(static_cast<std::uint32_t>(-5 << 2) | 2).b},
         {0x0205, Body().u16(0).u16(4).u16(0).u8(1).u8(0).b},
         {0x0205, Body().u16(0).u16(5).u16(0).u8(0x2A).u8(1).b},
         {0x0205, Body().u16(0).u16(6).u16(0).u8(0x99).u8(1).b},
         {0x0201, Body().u16(0).u16(7).u16(0).b},  // BLANK makes no cell
         {0x00BD, mulrk.b},
         number(3, 0, 0, 1.0),
         number(3, 0, 0, 2.0)}}});  // the repeated address keeps its last
  // The second BOOLERR byte picks boolean or error, and an error code with no known name (0x99)
  // renders as its decimal value, 153.
  EXPECT_EQ(renderOnly(ole(book)),
            "A1 date 2024-03-01T12:00:00.000Z\n"
            "B1 date 2024-03-01T00:00:00.000Z\n"
            "C1 number 45352\n"
            "D1 number -5\n"
            "E1 boolean TRUE\n"
            "F1 error #N/A\n"
            "G1 error 153\n"
            "B2 number 1\n"
            "C2 number 123.45\n"
            "D2 date 2024-03-01T00:00:00.000Z\n"
            "A4 number 2\n");

  // DATEMODE 1: the same serial is the date the spreadsheet shows in the 1904 system.
  std::vector<Rec> in1904 = globals;
  // The same XFs with DATEMODE set to 1: serial 0 becomes 1904-01-01, and 45352 lands 1462 days
  // after its 1900-system reading.
  in1904.push_back({0x0022, Body().u16(1).b});
  const auto later =
      workbook8(in1904, {{"S", 0, 0x10, {number(0, 0, 1, 0), number(0, 1, 1, 45352)}}});
  EXPECT_EQ(renderOnly(ole(later)),
            "A1 date 1904-01-01T00:00:00.000Z\nB1 date 2028-03-02T00:00:00.000Z\n");
}

TEST(Xls, BareBiffWorksheetsOfEarlyVersions) {
  // BIFF2: cells with three attribute bytes; the second names the FORMAT (here 1, a date).
  Bytes biff2;
  // BIFF2 version and worksheet kind. The stream is passed to renderOnly without an OLE wrapper,
  // so the reader must accept a bare BIFF stream.
  append(biff2, {0x0009, Body().u16(2).u16(0x10).b});
  // Formats here use an 8-bit length and take their index from their order: "General" is 0 and
  // "d-mmm-yy" is 1.
  append(biff2, {0x001E, Body().u8(7).raw("General").b});
  append(biff2, {0x001E, Body().u8(8).raw("d-mmm-yy").b});
  // Each cell is row, column, three attribute bytes, then its value; this one holds the 16-bit
  // integer 7.
  append(biff2, {0x0002, Body().u16(0).u16(0).u8(0).u8(0).u8(0).u16(7).b});
  // The second attribute byte is 1, which picks "d-mmm-yy", so serial 45352 renders as a date.
  append(biff2, {0x0003, Body().u16(0).u16(1).u8(0).u8(1).u8(0).f64(45352).b});
  // Text with an 8-bit length; with no CODEPAGE record the byte 0xE9 still reads as é.
  append(biff2, {0x0004, Body().u16(1).u16(0).u8(0).u8(0).u8(0).u8(4).raw("caf\xE9").b});
  append(biff2, {0x0005, Body().u16(1).u16(1).u8(0).u8(0).u8(0).u8(0).u8(0).b});
  append(biff2, eof());
  EXPECT_EQ(renderOnly(biff2),
            "A1 number 7\nB1 date 2024-03-01T00:00:00.000Z\nA2 text café\nB2 boolean FALSE\n");

  // BIFF4: XF records name formats by position; a formula in BIFF4's layout.
  Bytes biff4;
  // BIFF4 BOF: version field 0, worksheet kind 0x10, then 4 more bytes.
  append(biff4, {0x0409, Body().u16(0).u16(0x10).u32(0).b});
  append(biff4, {0x041E, Body().u16(0).u8(7).raw("General").b});
  append(biff4, {0x041E, Body().u16(0).u8(10).raw("yyyy-mm-dd").b});
  // Two XF records in BIFF4's layout, with the format index in the second byte; the first XF uses
  // format 0 and the second uses format 1 ("yyyy-mm-dd").
  append(biff4, {0x0443, Body().u8(0).u8(0).raw(Bytes(10, 0)).b});
  append(biff4, {0x0443, Body().u8(0).u8(1).raw(Bytes(10, 0)).b});
  append(biff4, number(0, 0, 1, 45352));
  append(biff4, {0x0204, Body().u16(0).u16(1).u16(0).u16(2).raw("hi").b});
  Body f4;  // =A1+1, BIFF2–5 reference layout: row with the relative flags, 8-bit column
  // Token length 8 = tRef (1 + 2 + 1) + tInt (1 + 2) + add (1). The row word 0xC000 sets both
  // relative flags with row 0. Unlike formula8 there is no 32-bit field before the length.
  f4.u16(0).u16(2).u16(0).f64(0).u16(0).u16(8).u8(0x44).u16(0xC000).u8(0).u8(0x1E).u16(1).u8(0x03);
  append(biff4, {0x0406, f4.b});
  append(biff4, eof());
  EXPECT_EQ(renderOnly(biff4), "A1 date 2024-03-01T00:00:00.000Z\nB1 text hi\nC1 formula =A1+1\n");
}

TEST(Xls, SharedAndArrayFormulas) {
  // B1:B3 share =A1*2+$C$1 (tRefN relative to each cell, tRef absolute); D1:D2 hold the array
  // {=A1:A2*2}; E1 is a data table cell, which keeps its cached value.
  const Bytes exp00 = Body().u8(0x01).u16(0).u16(1).b;
  // tExp pointing at D1, the array formula's top-left cell.
  const Bytes exp03 = Body().u8(0x01).u16(0).u16(3).b;
  Body sharedTokens;
  sharedTokens.u8(0x4C).u16(0).u16(0xC000 | 0xFF);  // tRefN: same row, column −1, relative
  // tInt 2 followed by the multiply operator.
  sharedTokens.u8(0x1E).u16(2).u8(0x05);
  // No relative bits are set in the column word, so both parts are absolute; the 0x03 after it
  // adds the two halves.
  sharedTokens.u8(0x24).u16(0).u16(2).u8(0x03);  // tRef $C$1
  Body shrfmla;
  // Rows 0–2 and column 1 (B1:B3), a reserved byte, a use count of 3, then the token length.
  shrfmla.u16(0).u16(2).u8(1).u8(1).u8(0).u8(3).u16(static_cast<unsigned>(sharedTokens.b.size()));
  shrfmla.raw(sharedTokens.b);
  Body arrayTokens;
  // Rows 0–1 and column 0, with both relative flags on each end.
  arrayTokens.u8(0x65).u16(0).u16(1).u16(0xC000).u16(0xC000);  // tArea A1:A2 (array class)
  arrayTokens.u8(0x1E).u16(2).u8(0x05);
  Body array;
  // Range D1:D2 (rows 0–1, column 3), 2 option bytes and 4 reserved bytes, then the tokens.
  array.u16(0).u16(1).u8(3).u8(3).u16(0).u32(0).u16(static_cast<unsigned>(arrayTokens.b.size()));
  array.raw(arrayTokens.b);
  Body table;
  // A formula cell at E1 with cached value 12.5 whose 5 token bytes are the table token 0x02 plus
  // a row and column. The reader renders its cached number instead of a formula.
  table.u16(0).u16(4).u16(0).f64(12.5).u16(0).u32(0).u16(5).u8(0x02).u16(0).u16(4);
  // Each SHRFMLA or ARRAY record comes right after the first formula whose tExp points at it,
  // matching the order the reader is given here.
  const auto book = workbook8({}, {{"S",
                                    0,
                                    0x10,
                                    {formula8(0, 1, exp00),
                                     {0x04BC, shrfmla.b},
                                     formula8(1, 1, exp00),
                                     formula8(2, 1, exp00),
                                     formula8(0, 3, exp03),
                                     {0x0221, array.b},
                                     formula8(1, 3, exp03),
                                     {0x0006, table.b}}}});
  // B2 and B3 reuse the same tRefN tokens, shifted to their own row. D2, the array's other cell,
  // renders placeholder text plus the range instead of the formula.
  EXPECT_EQ(renderOnly(ole(book)),
            "B1 formula =A1*2+$C$1\n"
            "D1 formula =A1:A2*2 [D1:D2]\n"
            "E1 number 12.5\n"
            "B2 formula =A2*2+$C$1\n"
            "D2 formula 数组公式 [D1:D2]\n"
            "B3 formula =A3*2+$C$1\n");
}

TEST(Xls, SheetKindsAndRefusals) {
  const Rec one = number(0, 0, 0, 1);
  Body dialog;
  // The 0x0010 flag in record 0x0081 is what marks the middle sheet as a dialog sheet, even though
  // its type and BOF kind match a worksheet.
  dialog.u16(0x0010);
  // A chart sheet and a dialog sheet around a worksheet: only the worksheet is a table.
  const auto mixed = workbook8({}, {{"Chart", 2, 0x20, {}},
                                    {"Dialog", 0, 0x10, {{0x0081, dialog.b}, one}},
                                    {"Data", 0, 0x10, {one}}});
  const auto book = readOk(ole(mixed));
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0].name, "Data");

  Bytes listedMissing = workbook8({}, {{"Data", 0, 0x10, {one}}});
  // 42 bytes = BOF (4 + 16) + NUMBER (4 + 14) + EOF (4). The sheet list still names "Data" but its
  // offset now points past the end of the stream.
  listedMissing.resize(listedMissing.size() - 42);  // the sheet's BOF, cell and EOF
  Bytes filePass =
      workbook8({{0x002F, Body().u16(1).raw(Bytes(52, 0)).b}}, {{"Data", 0, 0x10, {one}}});
  Bytes noWorkbookStream = ole(workbook8({}, {{"Data", 0, 0x10, {one}}}), "WordDocument");
  Bytes cut = ole(workbook8({}, {{"Data", 0, 0x10, {one}}}));
  // Keeping only the first third of a compound file leaves the header naming sectors that are no
  // longer there.
  cut.resize(cut.size() / 3);
  const struct {
    const char* why;
    Bytes bytes;
  } refused[] = {
      {"only a chart sheet", ole(workbook8({}, {{"Chart", 2, 0x20, {}}}))},
      {"a listed sheet is missing", ole(listedMissing)},
      {"encrypted (FILEPASS)", ole(filePass)},
      {"no Workbook or Book stream", noWorkbookStream},
      {"a cut compound file", cut},
      {"a stream not starting with BOF", ole(Bytes{0x01, 0x02, 0x00, 0x00})},
      {"a cell record shorter than its fields",
       ole(workbook8({}, {{"S", 0, 0x10, {{0x0203, Body().u16(0).u16(0).b}}}}))},
  };
  // Whatever the reason for the refusal, readWorkbook gives back the same workbookMessage for the
  // file's name, so callers never see a different error per cause.
  for (const auto& r : refused) {
    SCOPED_TRACE(r.why);
    EXPECT_FALSE(readXls(r.bytes).ok());
    auto message = readWorkbook(r.bytes, "旧.xls");
    ASSERT_FALSE(message.ok());
    EXPECT_EQ(message.error(), workbookMessage("旧.xls"));
  }
}

std::uint32_t le32(const Bytes& b, std::size_t at) {
  // Each byte is promoted to int before shifting; the top byte is cast first so that shifting 0x80
  // or more by 24 does not overflow a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void setLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(Xls, CompoundFilesGiveBackTheirWorkbookStream) {
  // Below the 4096-byte cutoff a stream lives in mini sectors, above it in the file's own
  // sectors; past 109 FAT sectors (7 MB with 512-byte sectors) the FAT is listed in DIFAT
  // sectors too.
  for (const std::size_t sectorSize : {512u, 4096u}) {
    // 4095 and 4096 sit on each side of the mini-stream cutoff. Each 512-byte FAT sector lists 128
    // sectors, so the 109 FAT sectors named in the header cover 109 × 128 × 512 = 7,143,424 bytes;
    // 7,500,000 needs a DIFAT sector as well.
    for (const std::size_t size : {0u, 1u, 64u, 4095u, 4096u, 70001u, 7500000u}) {
      SCOPED_TRACE(std::to_string(sectorSize) + " byte sectors, stream of " + std::to_string(size));
      Bytes stream(size);
      // The i / 251 term keeps the pattern from repeating at any sector-sized period, so sectors
      // returned out of order would not compare equal.
      for (std::size_t i = 0; i < size; ++i) stream[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
      auto read = biffStream(ole(stream, "Workbook", sectorSize));
      ASSERT_TRUE(read.ok()) << read.error();
      EXPECT_TRUE(read.value() == stream);
    }
  }
  // Some writers change the name's case.
  auto read = biffStream(ole(Bytes(10, 1), "book"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), Bytes(10, 1));

  // An embedded object's own "Workbook", inside a storage, is not the file's.
  GsfOutput* memory = gsf_output_memory_new();
  GsfOutfile* file = gsf_outfile_msole_new(memory);
  // A storage (TRUE) holding its own "Workbook" stream; the root has no workbook stream of its
  // own.
  GsfOutput* storage = gsf_outfile_new_child(file, "MBD0001", TRUE);
  GsfOutput* inner = gsf_outfile_new_child(GSF_OUTFILE(storage), "Workbook", FALSE);
  gsf_output_write(inner, 3, reinterpret_cast<const guint8*>("abc"));
  // Closed and released from the innermost output outward, so the storage and then the file are
  // finished before the bytes are read.
  for (GsfOutput* output : {inner, storage, GSF_OUTPUT(file)}) {
    gsf_output_close(output);
    g_object_unref(output);
  }
  const auto* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
  const Bytes embedded(data, data + gsf_output_size(memory));
  g_object_unref(memory);
  EXPECT_FALSE(biffStream(embedded).ok());
}

TEST(Xls, HostileCompoundFilesAreRefused) {
  // A 9000-byte stream is above the 4096-byte cutoff, so it uses the file's own FAT chain, and
  // every patch below hits a structure the read really uses.
  const Bytes good = ole(Bytes(9000, 5));
  // Header field 0x4C is the first DIFAT entry, the sector of the first FAT. Sector n starts at (n
  // + 1) × 512 because the 512-byte header comes first.
  const std::uint32_t firstFatSector = le32(good, 0x4C);
  const std::size_t fatAt = (firstFatSector + 1) * 512;
  // Header field 0x30 is the first sector of the directory.
  const std::uint32_t directorySector = le32(good, 0x30);
  const std::size_t directoryAt = (directorySector + 1) * 512;

  Bytes directoryOutside = good;
  setLe32(directoryOutside, 0x30, 0x00FFFFF0);
  Bytes fatInCircles = good;
  // Every one of the 128 entries in the first FAT sector points to itself, so following any chain
  // goes around in a circle.
  for (std::uint32_t n = 0; n < 128; ++n) setLe32(fatInCircles, fatAt + n * 4, n);
  Bytes fatOutside = good;
  setLe32(fatOutside, 0x4C, 0x7FFFFFF0);
  Bytes difatInCircles = good;
  // Header field 0x44 names the first DIFAT sector; pointing it at the FAT sector, whose last
  // entry also points back to itself, turns the DIFAT chain into a loop.
  setLe32(difatInCircles, 0x44, firstFatSector);
  setLe32(difatInCircles, fatAt + 127 * 4, firstFatSector);
  Bytes streamTooLarge = good;
  // The Workbook stream is the root's only child, the directory's second entry.
  setLe32(streamTooLarge, directoryAt + 128 + 0x78, 0x7FFFFFFF);
  // 300 bytes is less than the 512-byte header.
  Bytes headerOnly(good.begin(), good.begin() + 300);
  const struct {
    const char* why;
    Bytes bytes;
  } refused[] = {
      {"directory outside the file", directoryOutside},
      {"every chain a circle", fatInCircles},
      {"FAT sector outside the file", fatOutside},
      {"DIFAT chain in a circle", difatInCircles},
      {"stream larger than the file", streamTooLarge},
      {"file shorter than its header", headerOnly},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.why);
    EXPECT_FALSE(biffStream(r.bytes).ok());
  }

  // Siblings that point back at themselves are walked once.
  Bytes siblingLoop = good;
  // Offset 0x4C of the root entry holds its child's id. In the child entry, 0x44 and 0x48 are the
  // left and right siblings: left is set to the child itself and right to entry 0.
  const std::uint32_t child = le32(good, directoryAt + 0x4C);
  setLe32(siblingLoop, directoryAt + child * 128 + 0x44, child);
  setLe32(siblingLoop, directoryAt + child * 128 + 0x48, 0);
  auto read = biffStream(siblingLoop);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), Bytes(9000, 5));
}

TEST(Xls, HostileSizesAreRefusedNotAllocated) {
  // An SST claiming four billion strings holds two; MULRK's count comes from its length; the
  // cell cap refuses the workbook.
  Body sst;
  // Both counts claim 0xFFFFFFFF, but only two strings follow; the reader must size its table from
  // the data, not from the count.
  sst.u32(0xFFFFFFFF).u32(0xFFFFFFFF).str8("a", true).str8("b", true);
  Body mulrk;
  mulrk.u16(0).u16(0);
  // 100 column/RK pairs on row 0, each holding 1.0, ending with the last column 99; the count
  // follows from the record length.
  for (int i = 0; i < 100; ++i) mulrk.u16(0).u32(0x3FF00000u);
  mulrk.u16(99);
  const auto bytes = ole(workbook8(
      {{0x00FC, sst.b}},
      {{"S", 0, 0x10, {{0x00FD, Body().u16(1).u16(0).u16(0).u32(1).b}, {0x00BD, mulrk.b}}}}));
  const auto book = readOk(bytes);
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0].rows.size(), 2u);
  EXPECT_EQ(book[0].rows[1].cells.front().value, "b");
  // The second argument is a cell cap. With 101 cells (100 from the MULRK plus the label) a cap of
  // 50 refuses the workbook.
  EXPECT_FALSE(readXls(bytes, 50).ok());
}

// ---- Formula text ----------------------------------------------------------------------------

TEST(XlsFormula, TokensDecompileToTheSpreadsheetsText) {
  xls::FormulaLinks links;
  links.sheetNames = {"Sheet1", "My Sheet", "数据", "A1", "2024", "It's"};
  links.definedNames = {"Rate", "_xlfn.IFERROR", "_xlfn.STDEV.S"};
  // books are indexed by the first field of each sheetRanges entry: 0 is this workbook, 1 the
  // add-in book holding the name EDATE, 2 an external book with sheet Prices and name Total.
  links.books.push_back({xls::LinkBook::Kind::Self, 0, {}, {}});
  links.books.push_back({xls::LinkBook::Kind::AddIn, 0, {}, {"EDATE"}});
  links.books.push_back({xls::LinkBook::Kind::External, 1, {"Prices"}, {"Total"}});
  // Each entry is {book, first sheet, last sheet}. Entries 0–5 each point to one of this book's
  // sheets, in order, so ref3d(i) names sheetNames[i].
  for (std::int32_t i = 0; i < 6; ++i) links.sheetRanges.push_back({0, i, i});
  links.sheetRanges.push_back({0, 0, 2});    // 6: Sheet1:数据
  links.sheetRanges.push_back({1, -2, -2});  // 7: add-in functions
  links.sheetRanges.push_back({2, 0, 0});    // 8: [1]Prices
  links.sheetRanges.push_back({0, -1, -1});  // 9: a deleted sheet

  // tRef3d with the given entry index, row 0 and column 0 with both relative flags, which renders
  // as A1.
  auto ref3d = [](unsigned ixti) { return Body().u8(0x3A).u16(ixti).u16(0).u16(0xC000).b; };
  // tInt holding a 16-bit integer.
  auto num = [](unsigned v) { return Body().u8(0x1E).u16(v).b; };
  // tRef with both relative flags set on the column word, which renders without $ signs.
  auto ref = [](unsigned row, unsigned col) {
    return Body().u8(0x24).u16(row).u16(col | 0xC000).b;
  };
  auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Bytes add{0x03}, sub{0x04}, mul{0x05}, pow{0x07}, concat{0x08}, lt{0x09}, paren{0x15},
      neg{0x13}, percent{0x14};
  const struct {
    const char* why;
    Bytes tokens;
    Bytes extra;
    const char* text;
  } cases[] = {
      {"parentheses kept where stored",
       cat({num(1), num(2), add, paren, num(3), mul}),
       {},
       "(1+2)*3"},
      {"parentheses added where the order needs them",
       cat({num(1), num(2), add, num(3), mul}),
       {},
       "(1+2)*3"},
      {"left-associative subtraction", cat({num(1), num(2), num(3), sub, sub}), {}, "1-(2-3)"},
      {"negation binds tighter than power", cat({num(2), neg, num(2), pow}), {}, "-2^2"},
      {"negation of a power", cat({num(2), num(2), pow, neg}), {}, "-(2^2)"},
      {"percent and concatenation",
       cat({num(5), percent, Body().u8(0x17).str8("a\"b", false).b, concat}),
       {},
       "5%&\"a\"\"b\""},
      {"comparison of sums", cat({num(1), num(2), add, num(3), lt}), {}, "1+2<3"},
      {"relative and absolute parts", cat({Body().u8(0x24).u16(4).u16(2 | 0x4000).b}), {}, "C$5"},
      {"whole columns",
       cat({Body().u8(0x25).u16(0).u16(0xFFFF).u16(0xC000).u16(0xC001).b}),
       {},
       "A:B"},
      {"whole rows, absolute",
       cat({Body().u8(0x25).u16(1).u16(2).u16(0).u16(0xFF).b}),
       {},
       "$2:$3"},
      {"3-D reference, plain name", ref3d(0), {}, "Sheet1!A1"},
      {"sheet name with a space is quoted", ref3d(1), {}, "'My Sheet'!A1"},
      {"CJK sheet name stays plain", ref3d(2), {}, "数据!A1"},
      {"sheet named like a cell is quoted", ref3d(3), {}, "'A1'!A1"},
      {"sheet name starting with a digit is quoted", ref3d(4), {}, "'2024'!A1"},
      {"an apostrophe is doubled", ref3d(5), {}, "'It''s'!A1"},
      {"a range of sheets", ref3d(6), {}, "Sheet1:数据!A1"},
      {"an external book", ref3d(8), {}, "[1]Prices!A1"},
      {"a deleted sheet", ref3d(9), {}, "#REF!A1"},
      {"fixed-argument function", cat({num(4), Body().u8(0x41).u16(20).b}), {}, "SQRT(4)"},
      {"variable-argument function with a missing argument",
       cat({ref(0, 0), Body().u8(0x16).b, num(1), Body().u8(0x42).u8(3).u16(1).b}),
       {},
       "IF(A1,,1)"},
      {"tAttrSum is SUM of one argument",
       cat({Body().u8(0x25).u16(0).u16(2).u16(0xC000).u16(0xC000).b,
            Body().u8(0x19).u8(0x10).u16(0).b}),
       {},
       "SUM(A1:A3)"},
      {"recorded spaces",
       cat({ref(0, 0), Body().u8(0x19).u8(0x40).u16(0x0100).b, ref(0, 1),
            Body().u8(0x19).u8(0x40).u16(0x0100).b, add}),
       {},
       "A1 + B1"},
      {"CHOOSE's jump table is skipped",
       cat({num(1), Body().u8(0x19).u8(0x04).u16(1).u16(4).u16(8).b, num(7), num(8),
            Body().u8(0x42).u8(3).u16(100).b}),
       {},
       "CHOOSE(1,7,8)"},
      {"a defined name", Body().u8(0x43).u16(1).u16(0).b, {}, "Rate"},
      {"an add-in function by name",
       cat({Body().u8(0x39).u16(7).u16(1).u16(0).b, ref(0, 0), num(1),
            Body().u8(0x42).u8(3).u16(255).b}),
       {},
       "EDATE(A1,1)"},
      {"a function of the .xlsx format written as there, without its storage prefix",
       cat({Body().u8(0x43).u16(2).u16(0).b, ref(0, 0), num(0), Body().u8(0x42).u8(3).u16(255).b}),
       {},
       "IFERROR(A1,0)"},
      {"a function newer than the .xlsx format keeps its prefix",
       cat({Body().u8(0x43).u16(3).u16(0).b, ref(0, 0), Body().u8(0x42).u8(2).u16(255).b}),
       {},
       "_xlfn.STDEV.S(A1)"},
      {"a name in another book", Body().u8(0x39).u16(8).u16(1).u16(0).b, {}, "[1]!Total"},
      {"constants",
       cat({Body().u8(0x1D).u8(1).b, Body().u8(0x1C).u8(0x07).b, Body().u8(0x1F).f64(2.5e-8).b,
            Body().u8(0x42).u8(3).u16(1).b}),
       {},
       "IF(TRUE,#DIV/0!,2.5E-8)"},
      {"an array constant", Body().u8(0x60).raw(Bytes(7, 0)).b,
       Body()
           .u8(1)
           .u16(1)
           .u8(1)
           .f64(1)
           .u8(2)
           .str8("x", true)
           .u8(4)
           .u8(1)
           .raw(Bytes(7, 0))
           .u8(0x10)
           .u8(0x2A)
           .raw(Bytes(7, 0))
           .b,
       "{1,\"x\";TRUE,#N/A}"},
      {"a union inside a function is parenthesised",
       cat({ref(0, 0), ref(1, 1), Body().u8(0x10).b, Body().u8(0x42).u8(1).u16(4).b}),
       {},
       "SUM((A1,B2))"},
  };
  // The {8, 0, 0} argument gives BIFF version 8 and cell A1 as the formula's position, since the
  // BIFF5 test below passes {5, 4, 3} for cell D5. Each case owns a fresh CodePage.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    xls::CodePage codePage;
    const auto text = xls::decompileFormula(c.tokens, c.extra, {8, 0, 0}, links, codePage);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.text);
  }

  // Streams that are not one expression, or tokens not known, answer nothing.
  const Bytes unknown[] = {
      {0x03},                           // an operator without operands
      cat({num(1), num(2)}),            // two values left over
      {0x18, 0x00},                     // tExtended
      Body().u8(0x21).u16(9999).b,      // a function index outside the table
      Body().u8(0x1F).u8(0).b,          // a number cut short
      Body().u8(0x43).u16(5).u16(0).b,  // a name that does not exist
  };
  for (const auto& tokens : unknown) {
    xls::CodePage codePage;
    EXPECT_FALSE(xls::decompileFormula(tokens, {}, {8, 0, 0}, links, codePage).has_value());
  }
}

TEST(XlsFormula, RelativeTokensOfBiff5SharedFormulas) {
  // BIFF5 tRefN: 14-bit signed row offset with the relative flags above it, signed 8-bit column.
  xls::FormulaLinks links;
  xls::CodePage codePage;
  // 0x3FFF is −1 in the 14-bit signed field and 0xFF is −1 as a signed byte, so from D5 (row 4,
  // column 3) the reference moves to C4.
  const Bytes up = Body().u8(0x2C).u16(0xC000 | 0x3FFF).u8(0xFF).b;  // one up, one left
  EXPECT_EQ(xls::decompileFormula(up, {}, {5, 4, 3}, links, codePage), "C4");
  // 0x8000 sets only the row-relative flag, so column B stays absolute. Row offsets +0 and +2 from
  // row 9 give rows 10 and 12.
  const Bytes area = Body().u8(0x2D).u16(0x8000).u16(0x8002).u8(1).u8(1).b;  // $B rows +0..+2
  EXPECT_EQ(xls::decompileFormula(area, {}, {5, 9, 0}, links, codePage), "$B10:$B12");
}

TEST(XlsFormula, FormulaCellsWithoutTextShowTheFallback) {
  // An unknown token in a formula keeps the cell as a formula with its cached result.
  Body f;
  f.u16(0).u16(0).u16(0).f64(42).u16(0).u32(0).u16(2).u8(0x18).u8(0x00);
  const auto book = workbook8({}, {{"S", 0, 0x10, {{0x0006, f.b}}}});
  // The cell still renders as a formula, with the fallback text carrying the cached result 42.
  EXPECT_EQ(renderOnly(ole(book)), "A1 formula =（无法还原的公式，结果 42）\n");
}

// ---- The corpus -------------------------------------------------------------------------------

TEST_F(CorpusSweep, LegacyWorkbooksRead) {
  // Reads a corpus file by its path under corpus_ and names it by its file name only. A failure is
  // reported, and an empty list is returned so later checks fail without crashing.
  auto read = [&](const std::string& file) {
    auto book =
        readWorkbook(readFile(corpus_ / file), std::filesystem::path(file).filename().string());
    EXPECT_TRUE(book.ok()) << file << ": " << (book.ok() ? "" : book.error());
    return book.ok() ? std::move(book).value() : std::vector<Sheet>{};
  };
  // Every file reads, or is refused with the workbook message naming it.
  const std::set<std::string> encrypted = {"password.xls", "xor-encryption-abc.xls"};
  // Both encrypted files must be refused with the same message readWorkbook gives for any
  // unreadable workbook; every other file under xls must read successfully.
  for (const auto& entry : std::filesystem::directory_iterator(corpus_ / "xls")) {
    const std::string name = entry.path().filename().string();
    if (encrypted.contains(name)) {
      auto refused = readWorkbook(readFile(entry.path()), name);
      ASSERT_FALSE(refused.ok()) << name;
      EXPECT_EQ(refused.error(), workbookMessage(name));
    } else {
      read("xls/" + name);
    }
  }
  // The same small sheet in every BIFF version and as .xlsx (BIFF2–4 copies lack row 3).
  const auto xlsx = read("xlsx/crlf.xlsx");
  ASSERT_FALSE(xlsx.empty());
  for (const char* file : {"xls/crlf.xls", "xls/crlf5.xls"}) {
    SCOPED_TRACE(file);
    const auto book = read(file);
    ASSERT_FALSE(book.empty());
    EXPECT_EQ(render(book[0]), render(xlsx[0]));
  }
  // These copies have no row 3, so the .xlsx sheet is compared after dropping the row whose number
  // is 3.
  for (const char* file : {"xls/CRLFX5_4.XLS", "xls/CRLFX5_3.XLS", "xls/CRLFX5_2.XLS"}) {
    SCOPED_TRACE(file);
    const auto book = read(file);
    ASSERT_EQ(book.size(), 1u);
    Sheet twoRows = xlsx[0];
    std::erase_if(twoRows.rows, [](const sheets::Row& r) { return r.number == 3; });
    EXPECT_EQ(render(book[0]), render(twoRows));
  }
  // The 1904 twin shows the .xlsx file's dates.
  const auto d1904 = read("xls/1904.xls");
  const auto x1904 = read("xlsx/1904.xlsx");
  ASSERT_FALSE(d1904.empty());
  ASSERT_FALSE(x1904.empty());
  EXPECT_EQ(render(d1904[0]), render(x1904[0]));
  // A workbook of 447 formulas over every function group reads as its .xlsx twin does.
  const auto stressXls = read("xls/formula_stress_test.xls");
  const auto stressXlsx = read("xlsx/formula_stress_test.xlsx");
  ASSERT_EQ(stressXls.size(), stressXlsx.size());
  for (std::size_t i = 0; i < stressXls.size(); ++i) {
    SCOPED_TRACE(stressXlsx[i].name);
    EXPECT_EQ(stressXls[i].name, stressXlsx[i].name);
    EXPECT_EQ(render(stressXls[i]), render(stressXlsx[i]));
  }
  // Checks only that the first sheet's rendering contains the expected Chinese text.
  const auto provinces = read("xls/chinese-provinces.xls");
  ASSERT_FALSE(provinces.empty());
  EXPECT_NE(render(provinces[0]).find("北京市"), std::string::npos);
}

}  // namespace
}  // namespace quillo::intake
