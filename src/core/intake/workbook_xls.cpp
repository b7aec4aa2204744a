/*
 * Reads a legacy BIFF2–8 workbook stream into sheets of display-text cells. readXls passes the
 * stream from biffStream to a Reader, whose read looks at the first BOF. A worksheet stream is
 * read as one sheet. A globals substream is read to its EOF first, so the code page, date mode,
 * formats, XF list, shared strings, sheet list and link tables are in place before each listed
 * worksheet is read at its recorded offset. readSheet clears the per-sheet state, sends each
 * record through common and cellRecord, and resolves formulas that point at a shared or array
 * master once the whole sheet is seen; it then sorts and deduplicates the cells, groups them into
 * rows, and charges every sheet against one shared cell budget.
 */
#include "core/intake/workbook_xls.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/intake/workbook_values.h"
#include "core/intake/workbook_xls_formula.h"
#include "core/intake/workbook_xls_records.h"

namespace quillo::intake {
namespace {

using sheets::Cell;
using sheets::CellType;
using sheets::Sheet;
using xls::BiffVersion;
using xls::CodePage;
using xls::Cursor;
using xls::Record;
using xls::RecordStream;

// Record types, by the names of the file format.
enum : std::uint16_t {
  kBlank2 = 0x0001,
  kInteger2 = 0x0002,
  kNumber2 = 0x0003,
  kLabel2 = 0x0004,
  kBoolErr2 = 0x0005,
  kFormula = 0x0006,  // BIFF2 and BIFF5–8
  kString2 = 0x0007,
  kEof = 0x000A,
  kExternSheet = 0x0017,
  kName = 0x0018,
  kFormat2 = 0x001E,
  kArray2 = 0x0021,
  kDateMode = 0x0022,
  kExternName = 0x0023,
  kFilePass = 0x002F,
  kCodePage = 0x0042,
  kXf2 = 0x0043,
  kRk2 = 0x007E,
  kWsBool = 0x0081,
  kBoundSheet = 0x0085,
  kShrFmla5 = 0x00BC,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kSupBook = 0x01AE,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kFormula3 = 0x0206,
  kString = 0x0207,
  kName3 = 0x0218,
  kArray = 0x0221,
  kXf3 = 0x0243,
  kRk = 0x027E,
  kFormula4 = 0x0406,
  kFormat = 0x041E,
  kXf4 = 0x0443,
  kShrFmla = 0x04BC,
};

// Substream kinds of a BOF record.
enum : std::uint16_t {
  kGlobals = 0x0005,
  kWorksheet = 0x0010,
};

// Opening of the text written in place of a formula whose tokens cannot be written out.
// fallbackText appends the cached result and the closing bracket.
constexpr std::string_view kUnreadable = "（无法还原的公式";

// BOF types of BIFF2, 3, 4 and 5–8. readBof tells the version from the type, and for the last type
// from the version field.
bool isBof(std::uint16_t type) {
  return type == 0x0009 || type == 0x0209 || type == 0x0409 || type == 0x0809;
}

struct Bof {
  BiffVersion biff = 8;
  std::uint16_t kind = 0;
};

std::optional<Bof> readBof(const Record& r) {
  if (!isBof(r.type)) return std::nullopt;
  Cursor c(r.body);
  const std::uint16_t version = c.u16();
  Bof bof;
  bof.kind = c.u16();
  switch (r.type) {
    case 0x0009:
      bof.biff = 2;
      break;
    case 0x0209:
      bof.biff = 3;
      break;
    case 0x0409:
      bof.biff = 4;
      break;
    default:
      // 0x0809 covers BIFF5 and BIFF8; a version field of 0x0600 or more means BIFF8.
      bof.biff = version >= 0x0600 ? 8 : 5;
  }
  // BIFF2's BOF may be shorter than its two fields; its substream is a worksheet.
  if (c.failed()) bof.kind = kWorksheet;
  return bof;
}

// A string that may run on over the CONTINUE records after its record (the shared strings).
class ContinuedReader {
 public:
  // The parts are the SST body followed by each CONTINUE body, read as one byte sequence.
  explicit ContinuedReader(std::vector<std::span<const std::uint8_t>> parts)
      : parts_(std::move(parts)) {}

  bool atEnd() {
    settle();
    return part_ >= parts_.size();
  }
  bool failed() const { return failed_; }

  // Reading past the last part sets failed and yields 0 instead of stopping, so callers check
  // failed() once after a group of fields.
  std::uint8_t u8() {
    settle();
    if (part_ >= parts_.size()) {
      failed_ = true;
      return 0;
    }
    return parts_[part_][pos_++];
  }
  std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(u16()) | (std::uint32_t{u16()} << 16); }
  void skip(std::size_t n) {
    while (n > 0 && !failed_) {
      settle();
      if (part_ >= parts_.size()) {
        failed_ = true;
        return;
      }
      // Crosses part ends, so formatting-run and phonetic bytes may span CONTINUE records.
      const std::size_t step = std::min(n, parts_[part_].size() - pos_);
      pos_ += step;
      n -= step;
    }
  }

  // Characters of a Unicode string. Where they cross into the next CONTINUE record, that
  // record starts with a fresh flags byte: the rest may be stored in the other width.
  std::string characters(std::size_t count, bool wide) {
    std::vector<std::uint8_t> utf16;
    utf16.reserve(std::min<std::size_t>(count, 1 << 16) * 2);
    while (count > 0 && !failed_) {
      // When a part is used up exactly between characters, the next part starts with a flags byte,
      // and bit 0 of that byte chooses the width for the rest.
      if (part_ < parts_.size() && pos_ == parts_[part_].size()) {
        ++part_;
        pos_ = 0;
        if (part_ >= parts_.size() || parts_[part_].empty()) {
          failed_ = true;
          break;
        }
        wide = (parts_[part_][pos_++] & 0x01) != 0;
      }
      if (part_ >= parts_.size()) {
        failed_ = true;
        break;
      }
      const auto& part = parts_[part_];
      const std::size_t width = wide ? 2 : 1;
      // Takes as many whole characters as fit in this part. Worked: with 5 bytes left and wide
      // characters, 2 are taken, and the odd byte left over makes the next pass fail.
      const std::size_t take = std::min(count, (part.size() - pos_) / width);
      if (take == 0) {
        // Half a character at the end of a record: malformed.
        failed_ = true;
        break;
      }
      for (std::size_t i = 0; i < take; ++i) {
        utf16.push_back(part[pos_]);
        // Narrow characters get a zero high byte, so the buffer is always little-endian UTF-16 for
        // latin1OrUtf16.
        utf16.push_back(wide ? part[pos_ + 1] : 0);
        pos_ += width;
      }
      count -= take;
    }
    return xls::latin1OrUtf16(utf16, true);
  }

 private:
  // Past the end of a part, move on to the next (between whole fields only).
  void settle() {
    // Steps over used-up parts, empty ones included. It is used only between fields, since
    // characters() makes its own switch where the next part begins with a flags byte.
    while (part_ < parts_.size() && pos_ >= parts_[part_].size()) {
      ++part_;
      pos_ = 0;
    }
  }

  std::vector<std::span<const std::uint8_t>> parts_;
  std::size_t part_ = 0, pos_ = 0;
  bool failed_ = false;
};

// Parses the SST. It ignores the total count, reads the unique count, then for each string its
// character count and flags: bit 0 wide, bit 2 phonetic block, bit 3 formatting runs. The optional
// run count and phonetic size follow, then the characters. The loop stops at the unique count, at
// the end of the data or at the first failure, and keeps the strings read so far.
std::vector<std::string> readSharedStrings(ContinuedReader in) {
  in.u32();  // total uses
  const std::uint32_t unique = in.u32();
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < unique && !in.atEnd(); ++i) {
    const std::size_t count = in.u16();
    const std::uint8_t flags = in.u8();
    const std::size_t runs = (flags & 0x08) != 0 ? in.u16() : 0;
    const std::size_t phonetic = (flags & 0x04) != 0 ? in.u32() : 0;
    std::string text = in.characters(count, (flags & 0x01) != 0);
    // Each formatting run takes 4 bytes.
    in.skip(runs * 4);
    in.skip(phonetic);
    if (in.failed()) break;
    out.push_back(std::move(text));
  }
  return out;
}

// One BOUNDSHEET entry. offset is where the sheet's BOF sits in the stream, and worksheet is false
// for macro, chart and module sheets, which are never read.
struct SheetEntry {
  std::string name;
  std::size_t offset = 0;
  bool worksheet = true;
};

// A formula cell that names its master (tExp): a shared formula's or an array's first cell.
struct PendingFormula {
  // Rows and columns are 0-based as in the records; fallback is written when no master supplies
  // readable text.
  std::uint32_t row, column;
  std::uint32_t masterRow, masterColumn;
  std::string fallback;
};

// A SHRFMLA record: the 0-based range it covers and its token and trailing data, used only later
// in resolvePending.
struct SharedFormula {
  std::uint32_t top, bottom, left, right;
  std::span<const std::uint8_t> tokens, extra;
};

struct ArrayFormula {
  std::uint32_t top, bottom, left, right;
  std::string text;  // "=…", or empty when it could not be written
};

// A cell with its 1-based row, kept apart until readSheet sorts the cells and groups them into
// rows.
struct PlacedCell {
  std::uint32_t row;
  Cell cell;
};

// The code page, formats, XFs, strings, sheet entries and links live for the whole read; the
// fields under the sheet being read are reset by readSheet for each sheet.
class Reader {
 public:
  // maxCells is one budget over every sheet of the read, not a per-sheet limit.
  Reader(std::span<const std::uint8_t> stream, std::size_t maxCells)
      : stream_(stream), cellBudget_(maxCells) {}

  Result<std::vector<Sheet>> read() {
    RecordStream records(stream_);
    const auto first = records.next();
    if (!first) return fail("no BOF record");
    const auto bof = readBof(*first);
    if (!bof) return fail("stream does not start with BOF");
    biff_ = bof->biff;
    std::vector<Sheet> out;
    if (bof->kind == kWorksheet) {
      // A stream that is one worksheet (BIFF2–4 files, or a BIFF5 worksheet on its own).
      Sheet sheet;
      sheet.name = "Sheet1";
      bool dialog = false;
      if (auto read = readSheet(records, sheet, dialog); !read) return fail(read.error());
      // A dialog sheet is read in full but then dropped.
      if (!dialog) out.push_back(std::move(sheet));
    } else if (bof->kind == kGlobals && biff_ >= 5) {
      if (auto read = readGlobals(records); !read) return fail(read.error());
      for (const auto& entry : entries_) {
        if (!entry.worksheet) continue;
        // Each worksheet is read from a stream positioned at its BOUNDSHEET offset, so sheets come
        // out in list order whatever their order in the stream.
        RecordStream at(stream_, entry.offset);
        const auto sheetBof = at.next();
        // An offset that does not land on a BOF fails the whole read.
        if (!sheetBof || !isBof(sheetBof->type)) return fail("listed sheet is missing");
        const auto kind = readBof(*sheetBof);
        if (kind->kind != kWorksheet) continue;  // a chart, macro or module sheet after all
        Sheet sheet;
        sheet.name = entry.name;
        bool dialog = false;
        if (auto read = readSheet(at, sheet, dialog); !read) return fail(read.error());
        if (!dialog) out.push_back(std::move(sheet));
      }
    } else {
      return fail("not a workbook or worksheet stream");
    }
    // A workbook whose worksheets are all dialogs, charts or other sheets is an error, not an
    // empty result.
    if (out.empty()) return fail("no worksheet");
    return out;
  }

 private:
  // Records that may sit in the globals (BIFF5–8) or in the worksheet itself (BIFF2–4).
  Result<Unit> common(const Record& r) {
    // FILEPASS fails the whole read at once. The other cases only update workbook state, so the
    // same handler serves both the globals loop and the worksheet loop.
    Cursor c(r.body);
    switch (r.type) {
      case kFilePass:
        return fail("encrypted");
      case kCodePage:
        codePage_.select(c.u16());
        break;
      case kDateMode:
        date1904_ = c.u16() == 1;
        break;
      case kFormat2:
        // BIFF2–3 FORMAT records carry no index; each one takes the next position in
        // orderedFormats_.
        if (biff_ <= 3) orderedFormats_.push_back(xls::byteString(c, false, codePage_));
        break;
      case kFormat:
        if (biff_ == 4) {
          // BIFF4 FORMAT has two leading bytes that are skipped, and its formats are also indexed
          // by position.
          c.skip(2);
          orderedFormats_.push_back(xls::byteString(c, false, codePage_));
        } else if (biff_ >= 5) {
          const std::uint16_t index = c.u16();
          // BIFF5–8 formats are keyed by their stored index, and a repeated index keeps the last
          // code.
          formats_[index] = xls::versionString(c, biff_, biff_ >= 8, codePage_);
        }
        break;
      case kXf2:
        c.skip(2);
        // In BIFF2 the format index is the low six bits of the XF's third byte.
        xfFormats_.push_back(c.u8() & 0x3F);
        break;
      case kXf3:
      case kXf4:
        c.skip(1);
        xfFormats_.push_back(c.u8());
        break;
      case kXf:
        c.skip(2);
        // The order of XF records gives the XF index that cell records later name.
        xfFormats_.push_back(c.u16());
        break;
      default:
        break;
    }
    return Unit{};
  }

  Result<Unit> readGlobals(RecordStream& records) {
    while (auto r = records.next()) {
      // Stops at the globals' EOF; sheets after it are reached by offset.
      if (r->type == kEof) return Unit{};
      if (auto done = common(*r); !done) return done;
      Cursor c(r->body);
      switch (r->type) {
        case kBoundSheet: {
          SheetEntry entry;
          entry.offset = c.u32();
          c.u8();  // visibility: hidden sheets are still sheets
          const std::uint8_t kind = c.u8();
          entry.name = xls::versionString(c, biff_, false, codePage_);
          // 0 worksheet (or dialog), 1 macro sheet, 2 chart, 6 module.
          entry.worksheet = kind == 0;
          // Every entry's name is listed, charts and macro sheets too, so the name list keeps the
          // position of each BOUNDSHEET record.
          links_.sheetNames.push_back(entry.name);
          entries_.push_back(std::move(entry));
          break;
        }
        case kSst: {
          std::vector<std::span<const std::uint8_t>> parts{r->body};
          while (records.peekType() == xls::kContinue) parts.push_back(records.next()->body);
          strings_ = readSharedStrings(ContinuedReader(std::move(parts)));
          break;
        }
        case kSupBook:
          readSupBook(c);
          break;
        case kExternName:
          // EXTERNNAME belongs to the last book seen, and one arriving before any book is dropped.
          if (!links_.books.empty()) {
            c.skip(6);
            links_.books.back().names.push_back(xls::versionString(c, biff_, false, codePage_));
          }
          break;
        case kExternSheet:
          if (biff_ >= 8) {
            const std::uint16_t count = c.u16();
            // Each entry needs 6 bytes, so a short tail ends the list early.
            for (std::uint16_t i = 0; i < count && c.remaining() >= 6; ++i) {
              xls::SheetRange range;
              range.book = c.u16();
              range.first = c.i16();
              range.last = c.i16();
              links_.sheetRanges.push_back(range);
            }
          } else {
            // BIFF5: one record per linked book; its EXTERNNAMEs follow it.
            links_.books.emplace_back();
          }
          break;
        case kName:
          links_.definedNames.push_back(readName(c));
          break;
        default:
          break;
      }
    }
    return fail("globals without EOF");
  }

  void readSupBook(Cursor& c) {
    xls::LinkBook book;
    const std::uint16_t count = c.u16();
    // A body of just the count and a two-byte marker is a reference to this workbook or, with
    // marker 0x3A01, an add-in.
    if (c.remaining() == 2) {
      const std::uint16_t marker = c.u16();
      book.kind = marker == 0x3A01 ? xls::LinkBook::Kind::AddIn : xls::LinkBook::Kind::Self;
    } else {
      book.kind = xls::LinkBook::Kind::External;
      // External books are numbered from 1 in the order they appear.
      book.externalNumber = ++externalBooks_;
      xls::unicodeString(c, true);  // the book's path
      for (std::uint16_t i = 0; i < count && !c.failed() && c.remaining() > 0; ++i)
        book.sheets.push_back(xls::unicodeString(c, true));
    }
    links_.books.push_back(std::move(book));
  }

  std::string readName(Cursor& c) {
    const std::uint16_t options = c.u16();
    c.u8();  // keyboard shortcut
    const std::size_t length = c.u8();
    c.skip(2 + 2 + 2 + 4);  // formula size, sheet fields, menu/description/help/status sizes
    std::string name;
    // In BIFF8 a flags byte chooses one or two bytes per character; earlier versions decode the
    // length in bytes through the code page.
    if (biff_ >= 8) {
      const bool wide = (c.u8() & 0x01) != 0;
      name = xls::latin1OrUtf16(c.bytes(length * (wide ? 2 : 1)), wide);
    } else {
      name = codePage_.decode(c.bytes(length));
    }
    // Codes beyond the table keep the raw name.
    if ((options & 0x0020) != 0 && !name.empty()) {
      // Built-in names are stored as a one-character code.
      static constexpr const char* kBuiltin[] = {
          "Consolidate_Area", "Auto_Open",       "Auto_Close",   "Extract",        "Database",
          "Criteria",         "Print_Area",      "Print_Titles", "Recorder",       "Data_Form",
          "Auto_Activate",    "Auto_Deactivate", "Sheet_Title",  "_FilterDatabase"};
      const auto code = static_cast<unsigned char>(name[0]);
      if (code < std::size(kBuiltin)) name = std::string("_xlnm.") + kBuiltin[code];
    }
    // A cut-short record gives an empty name, which is still pushed, so later names keep their
    // positions.
    return c.failed() ? std::string() : name;
  }

  // An XF index beyond those read so far is not a date.
  bool isDateXf(std::uint32_t xf) const {
    if (xf >= xfFormats_.size()) return false;
    return isDateFormatId(xfFormats_[xf]);
  }

  bool isDateFormatId(std::uint32_t id) const {
    // BIFF2–4 formats are found by position. BIFF5–8 formats are found by index, falling back to
    // the built-in date ids when no FORMAT record defines that index.
    if (biff_ <= 4) return id < orderedFormats_.size() && isDateFormatCode(orderedFormats_[id]);
    if (const auto it = formats_.find(id); it != formats_.end())
      return isDateFormatCode(it->second);
    return isBuiltinDateFormat(id);
  }

  // Rejects coordinates past the sheet limits and fails once the budget is spent; the row is
  // stored 1-based for output.
  Result<Unit> place(std::uint32_t row, std::uint32_t column, CellType type, std::string value) {
    if (column >= sheets::kMaxColumns || row >= sheets::kMaxRows) return fail("cell out of range");
    if (cellBudget_ == 0) return fail("too many cells");
    --cellBudget_;
    Cell cell;
    cell.column = column;
    cell.type = type;
    cell.value = std::move(value);
    cells_.push_back({row + 1, std::move(cell)});
    return Unit{};
  }

  Result<Unit> number(std::uint32_t row, std::uint32_t column, bool date, double value) {
    // A date-formatted number that serialToIsoDate cannot turn into a date, such as a negative
    // serial, falls back to a plain number.
    if (date) {
      if (auto iso = serialToIsoDate(value, date1904_))
        return place(row, column, CellType::Date, std::move(*iso));
    }
    return place(row, column, CellType::Number, formatNumber(value));
  }

  // A FORMULA record's cached result as a cell (data tables) or as text for the fallback.
  struct Cached {
    enum class Kind : std::uint8_t { Number, String, Boolean, Error, Empty } kind;
    double number = 0;
    std::uint8_t code = 0;
  };
  // The 8 result bytes hold a double unless bytes 6 and 7 are both 0xFF; then byte 0 gives the
  // kind and byte 2 the boolean or error code.
  static Cached cachedResult(std::span<const std::uint8_t> b) {
    Cached out{Cached::Kind::Number};
    if (b[6] == 0xFF && b[7] == 0xFF) {
      out.code = b[2];
      switch (b[0]) {
        case 0:
          out.kind = Cached::Kind::String;
          break;
        case 1:
          out.kind = Cached::Kind::Boolean;
          break;
        case 2:
          out.kind = Cached::Kind::Error;
          break;
        default:
          out.kind = Cached::Kind::Empty;
      }
      return out;
    }
    Cursor c(b);
    out.number = c.f64();
    return out;
  }
  static std::string errorValue(std::uint8_t code) {
    const auto text = xls::errorText(code);
    // An error code with no known text is written as its number.
    return text ? std::string(*text) : std::to_string(code);
  }
  static std::string fallbackText(const Cached& cached) {
    // Builds the marker with the cached number, boolean or error appended. A string result is
    // added later by formulaString, just before the closing bracket.
    std::string out = "=" + std::string(kUnreadable);
    switch (cached.kind) {
      case Cached::Kind::Number:
        out += "，结果 " + formatNumber(cached.number);
        break;
      case Cached::Kind::Boolean:
        out += cached.code != 0 ? "，结果 TRUE" : "，结果 FALSE";
        break;
      case Cached::Kind::Error:
        out += "，结果 " + errorValue(cached.code);
        break;
      case Cached::Kind::String:  // the result follows in a STRING record
      case Cached::Kind::Empty:
        break;
    }
    return out + "）";
  }

  Result<Unit> formula(const Record& r) {
    Cursor c(r.body);
    const std::uint32_t row = c.u16();
    const std::uint32_t column = c.u16();
    std::uint32_t xf = 0;
    if (biff_ == 2) {
      c.skip(3);
    } else {
      xf = c.u16();
    }
    const auto result = c.bytes(8);
    const auto tokens = optionsAndTokens(c);
    if (c.failed()) return fail("short FORMULA record");
    const auto extra = c.rest();
    const Cached cached = cachedResult(result);
    // A new FORMULA cancels any STRING still awaited, so a STRING only completes the latest
    // formula.
    stringTarget_.reset();

    // tExp cells are only recorded here. They are placed in resolvePending once the whole sheet,
    // with every SHRFMLA and ARRAY record, has been seen.
    if (!tokens.empty() && tokens[0] == 0x01) {  // tExp: part of a shared formula or an array
      Cursor master(tokens.subspan(1));
      const std::uint32_t masterRow = master.u16();
      // BIFF2 stores the master's column in one byte.
      const std::uint32_t masterColumn = biff_ == 2 ? master.u8() : master.u16();
      pending_.push_back({row, column, masterRow, masterColumn, fallbackText(cached)});
      return Unit{};
    }
    if (!tokens.empty() && tokens[0] == 0x02) {  // tTbl: a data table keeps its values
      switch (cached.kind) {
        case Cached::Kind::Number:
          return number(row, column, isDateXf(xf), cached.number);
        case Cached::Kind::Boolean:
          return place(row, column, CellType::Boolean, cached.code != 0 ? "TRUE" : "FALSE");
        case Cached::Kind::Error:
          return place(row, column, CellType::Error, errorValue(cached.code));
        case Cached::Kind::String:
          // The string result comes in the next STRING record, which replaces this empty value.
          if (auto placed = place(row, column, CellType::Text, ""); !placed) return placed;
          stringTarget_ = cells_.size() - 1;
          stringReplaces_ = true;
          return Unit{};
        case Cached::Kind::Empty:
          return Unit{};
      }
    }
    const xls::FormulaPlace at{biff_, row, column};
    // The formula is written from its tokens using the link tables read in the globals. When that
    // gives nothing, the marker keeps the cached result instead.
    if (auto text = xls::decompileFormula(tokens, extra, at, links_, codePage_))
      return place(row, column, CellType::Formula, "=" + *text);
    if (auto placed = place(row, column, CellType::Formula, fallbackText(cached)); !placed)
      return placed;
    // A cached string result is inserted into the marker by the next STRING record.
    if (cached.kind == Cached::Kind::String) {
      stringTarget_ = cells_.size() - 1;
      stringReplaces_ = false;
    }
    return Unit{};
  }

  void formulaString(const Record& r) {
    // A STRING with no formula waiting for it is ignored.
    if (!stringTarget_) return;
    Cursor c(r.body);
    const std::string text = biff_ == 2 ? xls::byteString(c, false, codePage_)
                                        : xls::versionString(c, biff_, true, codePage_);
    Cell& cell = cells_[*stringTarget_].cell;
    if (stringReplaces_) {
      cell.value = text;
    } else {
      // Inserts the result before the closing bracket that fallbackText always ends with.
      cell.value.insert(cell.value.size() - std::string_view("）").size(), "，结果 " + text);
    }
    // One STRING per formula; later ones are ignored until another formula waits.
    stringTarget_.reset();
  }

  // The tail FORMULA and ARRAY records share: option flags (8 bits in BIFF2), a reserved field
  // (BIFF5–8), the token count (8 bits in BIFF2) and the tokens.
  std::span<const std::uint8_t> optionsAndTokens(Cursor& c) const {
    std::size_t length = 0;
    if (biff_ == 2) {
      c.u8();
      length = c.u8();
    } else {
      c.u16();
      if (biff_ >= 5) c.u32();
      length = c.u16();
    }
    return c.bytes(length);
  }

  // Range fields of SHRFMLA and ARRAY: rows as 16 bits, columns as 8.
  static void readRange(Cursor& c, std::uint32_t& top, std::uint32_t& bottom, std::uint32_t& left,
                        std::uint32_t& right) {
    top = c.u16();
    bottom = c.u16();
    left = c.u8();
    right = c.u8();
  }

  void sharedFormula(const Record& r) {
    Cursor c(r.body);
    SharedFormula f{};
    readRange(c, f.top, f.bottom, f.left, f.right);
    c.skip(2);  // reserved, use count
    const std::size_t length = c.u16();
    f.tokens = c.bytes(length);
    f.extra = c.rest();
    // A cut-short SHRFMLA is dropped, and its cells then keep their fallback text.
    if (!c.failed()) shared_.push_back(f);
  }

  void arrayFormula(const Record& r) {
    Cursor c(r.body);
    ArrayFormula f{};
    readRange(c, f.top, f.bottom, f.left, f.right);
    const auto tokens = optionsAndTokens(c);
    // A short ARRAY record is dropped. An array whose tokens cannot be written is kept with empty
    // text, so its cells still find it and use their fallback.
    if (c.failed()) return;
    const xls::FormulaPlace at{biff_, f.top, f.left};
    if (auto text = xls::decompileFormula(tokens, c.rest(), at, links_, codePage_))
      f.text = "=" + *text;
    arrays_.push_back(std::move(f));
  }

  // Each tExp cell first looks for an ARRAY whose first cell is its master and that contains it.
  // Failing that, it looks for a SHRFMLA covering it, whose tokens are written for the cell's own
  // place.
  Result<Unit> resolvePending() {
    for (const auto& p : pending_) {
      const auto* array = findArray(p);
      if (array != nullptr) {
        // Worked: an array over 0-based rows 2–3 and columns 0–1 gives the range A3:B4, and a
        // one-cell array gives just its address.
        std::string range = sheets::cellAddress(array->left, array->top + 1);
        if (array->bottom != array->top || array->right != array->left)
          range += ":" + sheets::cellAddress(array->right, array->bottom + 1);
        std::string value;
        if (p.row == array->top && p.column == array->left) {
          // Only the array's first cell carries the formula text with the range; each other cell
          // gets a fixed marker with the range.
          value = (array->text.empty() ? p.fallback : array->text) + " [" + range + "]";
        } else {
          value = "数组公式 [" + range + "]";
        }
        if (auto placed = place(p.row, p.column, CellType::Formula, std::move(value)); !placed)
          return placed;
        continue;
      }
      std::string value = p.fallback;
      if (const auto* f = findShared(p)) {
        const xls::FormulaPlace at{biff_, p.row, p.column};
        if (auto text = xls::decompileFormula(f->tokens, f->extra, at, links_, codePage_))
          value = "=" + *text;
      }
      if (auto placed = place(p.row, p.column, CellType::Formula, std::move(value)); !placed)
        return placed;
    }
    return Unit{};
  }

  template <class Range>
  static bool contains(const Range& f, const PendingFormula& p) {
    return p.row >= f.top && p.row <= f.bottom && p.column >= f.left && p.column <= f.right;
  }
  const ArrayFormula* findArray(const PendingFormula& p) const {
    for (const auto& f : arrays_) {
      if (f.top == p.masterRow && f.left == p.masterColumn && contains(f, p)) return &f;
    }
    return nullptr;
  }
  // Prefers the SHRFMLA whose first cell is the master, and otherwise takes the first one that
  // merely covers the cell.
  const SharedFormula* findShared(const PendingFormula& p) const {
    const SharedFormula* any = nullptr;
    for (const auto& f : shared_) {
      if (!contains(f, p)) continue;
      if (f.top == p.masterRow && f.left == p.masterColumn) return &f;
      if (any == nullptr) any = &f;
    }
    return any;
  }

  // The cells of one worksheet substream, up to its EOF; `dialog` tells a dialog sheet.
  Result<Unit> readSheet(RecordStream& records, Sheet& sheet, bool& dialog) {
    cells_.clear();
    pending_.clear();
    shared_.clear();
    arrays_.clear();
    stringTarget_.reset();
    int depth = 0;  // inside an embedded chart's substream
    bool ended = false;
    while (auto r = records.next()) {
      // BOF and EOF pairs inside the sheet bound embedded substreams such as charts, whose records
      // are skipped by depth.
      if (isBof(r->type)) {
        ++depth;
        continue;
      }
      if (r->type == kEof) {
        if (depth == 0) {
          ended = true;
          break;
        }
        --depth;
        continue;
      }
      if (depth > 0) continue;
      if (auto done = common(*r); !done) return done;
      if (auto done = cellRecord(*r); !done) return done;
      // WSBOOL bit 0x0010 marks a dialog sheet, and the last WSBOOL seen decides.
      if (r->type == kWsBool) dialog = (Cursor(r->body).u16() & 0x0010) != 0;
    }
    // A BIFF2–4 stream may stop without its EOF; a workbook's sheet may not.
    if (!ended && biff_ >= 5) return fail("sheet without EOF");
    // Pending formulas are placed after all other cells, so a tExp cell comes after any cell
    // already placed at its address.
    if (auto done = resolvePending(); !done) return done;

    // The stable sort keeps the placing order among equal addresses, which the loop below relies
    // on to keep the last one. Worked: a NUMBER and then a LABEL at B2 leave only the LABEL.
    std::stable_sort(cells_.begin(), cells_.end(), [](const PlacedCell& a, const PlacedCell& b) {
      return a.row != b.row ? a.row < b.row : a.cell.column < b.cell.column;
    });
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      // A repeated address keeps its last cell.
      if (i + 1 < cells_.size() && cells_[i + 1].row == cells_[i].row &&
          cells_[i + 1].cell.column == cells_[i].cell.column) {
        continue;
      }
      auto& placed = cells_[i];
      // Cells arrive sorted, so a new row starts whenever the row number changes.
      if (sheet.rows.empty() || sheet.rows.back().number != placed.row) {
        sheet.rows.emplace_back();
        sheet.rows.back().number = placed.row;
      }
      placed.cell.address = sheets::cellAddress(placed.cell.column, placed.row);
      sheet.rows.back().cells.push_back(std::move(placed.cell));
    }
    cells_.clear();
    return Unit{};
  }

  Result<Unit> cellRecord(const Record& r) {
    Cursor c(r.body);
    if (biff_ == 2) {
      // Cells of BIFF2 carry three attribute bytes; the second holds the number format.
      switch (r.type) {
        case kInteger2:
        case kNumber2:
        case kLabel2:
        case kBoolErr2: {
          const std::uint32_t row = c.u16();
          const std::uint32_t column = c.u16();
          c.u8();
          const bool date = isDateFormatId(c.u8() & 0x3F);
          c.u8();
          if (r.type == kInteger2) {
            // INTEGER holds an unsigned 16-bit value.
            const double value = c.u16();
            if (c.failed()) return fail("short cell record");
            return number(row, column, date, value);
          }
          if (r.type == kNumber2) {
            const double value = c.f64();
            if (c.failed()) return fail("short cell record");
            return number(row, column, date, value);
          }
          if (r.type == kLabel2) {
            std::string text = xls::byteString(c, false, codePage_);
            if (c.failed()) return fail("short cell record");
            return place(row, column, CellType::Text, std::move(text));
          }
          return boolErr(c, row, column);
        }
        case kFormula:
          return formula(r);
        case kString2:
          formulaString(r);
          return Unit{};
        case kArray2:
          arrayFormula(r);
          return Unit{};
        default:
          return Unit{};
      }
    }
    switch (r.type) {
      case kNumber: {
        const std::uint32_t row = c.u16(), column = c.u16(), xf = c.u16();
        const double value = c.f64();
        if (c.failed()) return fail("short cell record");
        return number(row, column, isDateXf(xf), value);
      }
      case kRk:
      case kRk2: {
        const std::uint32_t row = c.u16(), column = c.u16(), xf = c.u16();
        const std::uint32_t rk = c.u32();
        if (c.failed()) return fail("short cell record");
        return number(row, column, isDateXf(xf), xls::rkValue(rk));
      }
      case kMulRk: {
        const std::uint32_t row = c.u16();
        std::uint32_t column = c.u16();
        // The size check keeps the subtraction below from wrapping.
        if (c.failed() || r.body.size() < 6) return fail("short cell record");
        // After the row and first column, each 6-byte entry is an XF and an RK value for the next
        // column. The 6 taken off covers those 4 bytes and the 2 trailing bytes, so the trailing
        // bytes never count as an entry.
        for (std::size_t n = (r.body.size() - 6) / 6; n > 0; --n, ++column) {
          const std::uint32_t xf = c.u16();
          const std::uint32_t rk = c.u32();
          if (auto placed = number(row, column, isDateXf(xf), xls::rkValue(rk)); !placed)
            return placed;
        }
        return Unit{};
      }
      case kLabel:
      case kRString: {
        const std::uint32_t row = c.u16(), column = c.u16();
        // Skips the XF: text cells never become dates.
        c.u16();
        std::string text = xls::versionString(c, biff_, true, codePage_);
        if (c.failed()) return fail("short cell record");
        return place(row, column, CellType::Text, std::move(text));
      }
      case kLabelSst: {
        const std::uint32_t row = c.u16(), column = c.u16();
        c.u16();
        const std::uint32_t index = c.u32();
        if (c.failed()) return fail("short cell record");
        // An index past the shared strings read in the globals fails the read instead of leaving
        // the cell empty.
        if (index >= strings_.size()) return fail("shared string index out of range");
        return place(row, column, CellType::Text, strings_[index]);
      }
      case kBoolErr: {
        const std::uint32_t row = c.u16(), column = c.u16();
        c.u16();
        return boolErr(c, row, column);
      }
      case kFormula:
      case kFormula3:
      case kFormula4:
        return formula(r);
      case kString:
        formulaString(r);
        return Unit{};
      case kShrFmla:
      case kShrFmla5:
        sharedFormula(r);
        return Unit{};
      case kArray:
        arrayFormula(r);
        return Unit{};
      default:
        return Unit{};
    }
  }

  Result<Unit> boolErr(Cursor& c, std::uint32_t row, std::uint32_t column) {
    // The first byte is the boolean or the error code, and the second tells which of the two it
    // is.
    const std::uint8_t value = c.u8();
    const bool error = c.u8() != 0;
    if (c.failed()) return fail("short cell record");
    if (error) return place(row, column, CellType::Error, errorValue(value));
    return place(row, column, CellType::Boolean, value != 0 ? "TRUE" : "FALSE");
  }

  std::span<const std::uint8_t> stream_;
  // Counts down in place; each placed cell uses one.
  std::size_t cellBudget_;
  BiffVersion biff_ = 8;
  CodePage codePage_;
  bool date1904_ = false;
  std::vector<std::string> strings_;
  std::unordered_map<std::uint32_t, std::string> formats_;  // BIFF5–8: by format index
  std::vector<std::string> orderedFormats_;                 // BIFF2–4: by position
  std::vector<std::uint32_t> xfFormats_;                    // XF index → format index
  std::vector<SheetEntry> entries_;
  xls::FormulaLinks links_;
  // Running count that numbers the external SUPBOOKs.
  std::size_t externalBooks_ = 0;

  // The sheet being read.
  std::vector<PlacedCell> cells_;
  std::vector<PendingFormula> pending_;
  std::vector<SharedFormula> shared_;
  std::vector<ArrayFormula> arrays_;
  std::optional<std::size_t> stringTarget_;  // the cell a following STRING record completes
  // True for a data-table cell whose STRING replaces its empty value, and false for a marker that
  // receives the result inserted.
  bool stringReplaces_ = false;
};

}  // namespace

// Returns biffStream's error when it fails; otherwise one Reader reads the stream with the given
// cell budget.
Result<std::vector<Sheet>> readXls(std::span<const std::uint8_t> bytes, std::size_t maxCells) {
  auto stream = biffStream(bytes);
  if (!stream) return fail(stream.error());
  return Reader(*stream, maxCells).read();
}

}  // namespace quillo::intake
