/*
 * Turns a legacy workbook's formula token stream back into display text by running the tokens as a
 * stack machine. Each operand token pushes an Expr holding its text and the binding level of its
 * top-level operator. Each operator or function token pops its operands, adds parentheses where an
 * operand binds too loosely, and pushes the combined text. A second cursor over the data after the
 * tokens is read in token order by array constants and memory areas, so the two cursors must stay
 * in step. References resolve through FormulaPlace (the version and the formula's own cell) and
 * FormulaLinks (the sheet, book and name tables), and spaces recorded by attribute tokens wait
 * until the next pushed text or operator takes them.
 */
#include "core/intake/workbook_xls_formula.h"

#include <cctype>
#include <utility>

#include "core/intake/workbook_values.h"
#include "core/intake/workbook_xls_functions.h"
#include "core/sheets/sheet.h"

namespace quillo::intake::xls {
namespace {

// Binding strength of what an expression's text ends with at its top level; an operand binding
// less tightly than its operator needs parentheses around it.
enum Level : int {
  // Only the order of these values matters: every use compares two levels with < or <=, apart from
  // call's equality test against kUnion.
  kCompare = 0,
  kConcat = 10,
  kAdd = 20,
  kMultiply = 30,
  kPower = 40,
  kPercent = 50,
  kPrefix = 60,
  kUnion = 70,
  kIntersect = 80,
  kRange = 90,
  kAtom = 100,
};

// Functions newer than the binary format are stored as names with the "_xlfn." prefix. The
// .xlsx format keeps that prefix only for functions newer than itself; those it was defined with
// are written bare, so that the same workbook gives the same text in both formats.
constexpr std::string_view kFuturePrefix = "_xlfn.";

// Exact, case-sensitive match, called only with the part of a name after the _xlfn. prefix; a
// linear scan over the sixteen entries.
bool isOoxmlFunction(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "AVERAGEIF",    "AVERAGEIFS",         "COUNTIFS",         "CUBEKPIMEMBER",
      "CUBEMEMBER",   "CUBEMEMBERPROPERTY", "CUBERANKEDMEMBER", "CUBESET",
      "CUBESETCOUNT", "CUBEVALUE",          "ECMA.CEILING",     "IFERROR",
      "ISO.CEILING",  "NETWORKDAYS.INTL",   "SUMIFS",           "WORKDAY.INTL"};
  for (const auto n : kNames) {
    if (n == name) return true;
  }
  return false;
}

// One stack entry: its text, including any spaces taken before it, and the level of its loosest
// top-level operator; constants, references, calls and stored parentheses are atoms and never get
// wrapped again.
struct Expr {
  std::string text;
  int level = kAtom;
};

// An infix operator's text and level; step indexes kBinary by token minus 0x03, so the table's
// order must follow the token numbers.
struct Binary {
  const char* symbol;
  int level;
};

// tAdd (0x03) … tRange (0x11).
constexpr Binary kBinary[] = {
    {"+", kAdd},     {"-", kAdd},      {"*", kMultiply},  {"/", kMultiply}, {"^", kPower},
    {"&", kConcat},  {"<", kCompare},  {"<=", kCompare},  {"=", kCompare},  {">=", kCompare},
    {">", kCompare}, {"<>", kCompare}, {" ", kIntersect}, {",", kUnion},    {":", kRange},
};

std::string paren(const Expr& e, bool needed) { return needed ? "(" + e.text + ")" : e.text; }

// Each lowercase 'e' that formatNumber produces becomes 'E', so exponents in formula text always
// use the capital letter.
std::string numberText(double value) {
  std::string text = formatNumber(value);
  for (auto& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

// Wraps the text in double quotes and doubles each embedded quote, so a"b becomes "a""b".
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Fields are 0-based, so row 0 prints as 1; a $ goes before each part whose relative flag is
// clear.
std::string cellText(std::uint32_t row, std::uint32_t column, bool rowRelative,
                     bool columnRelative) {
  return std::string(columnRelative ? "" : "$") + sheets::columnLetters(column) +
         (rowRelative ? "" : "$") + std::to_string(row + 1);
}

class Decompiler {
 public:
  Decompiler(std::span<const std::uint8_t> tokens, std::span<const std::uint8_t> extra,
             const FormulaPlace& place, const FormulaLinks& links, CodePage& codePage)
      : in_(tokens), extra_(extra), place_(place), links_(links), codePage_(codePage) {}

  // Stops at the first token that step rejects or that reads past the end. The stream must then
  // leave exactly one expression, and the extra data must not have been overrun. Spaces recorded
  // after the last token are dropped.
  std::optional<std::string> run() {
    while (in_.remaining() > 0) {
      if (!step() || in_.failed()) return std::nullopt;
    }
    if (stack_.size() != 1 || extra_.failed()) return std::nullopt;
    return stack_.back().text;
  }

 private:
  bool biff8() const { return place_.biff >= 8; }
  // The last row of the grid, which whole-column areas reach.
  std::uint32_t lastRow() const { return biff8() ? 0xFFFF : 0x3FFF; }

  // Every pushed operand takes the pending spaces as its prefix, so spaces from tAttrSpace land
  // before the next token's text.
  void push(std::string text, int level = kAtom) {
    stack_.push_back({takeSpaces() + std::move(text), level});
  }

  std::string takeSpaces() { return std::exchange(spaces_, {}); }

  // Fails on an empty stack, which turns a stream with too few operands into a refusal instead of
  // an out-of-range access.
  bool pop(Expr& out) {
    if (stack_.empty()) return false;
    out = std::move(stack_.back());
    stack_.pop_back();
    return true;
  }

  struct CellFields {
    std::uint32_t row = 0, column = 0;
    bool rowRelative = false, columnRelative = false;
    std::string text() const { return cellText(row, column, rowRelative, columnRelative); }
  };

  // Row and column fields of a reference; relative ones of a shared formula (`offsets`) are
  // offsets from the formula's cell, wrapping round the grid as the spreadsheet does. BIFF8
  // keeps the relative flags in the column field, BIFF2–5 in the row field.
  CellFields fields(std::uint16_t rowField, std::uint16_t columnField, bool offsets) const {
    CellFields f;
    // In BIFF8, bit 15 of the column field marks a relative row and bit 14 a relative column; the
    // column is the low 14 bits and the row is the whole 16-bit field.
    if (biff8()) {
      f.rowRelative = (columnField & 0x8000) != 0;
      f.columnRelative = (columnField & 0x4000) != 0;
      f.row = rowField;
      f.column = columnField & 0x3FFF;
      // Example: for a formula at row 5, rowField 0xFFFF is -1 as int16, giving row 4 (printed 5);
      // the mask wraps a move above row 0 to the bottom of the 65536-row grid.
      if (offsets && f.rowRelative)
        f.row = (place_.row + static_cast<std::int16_t>(rowField)) & 0xFFFF;
    } else {
      f.rowRelative = (rowField & 0x8000) != 0;
      f.columnRelative = (rowField & 0x4000) != 0;
      f.row = rowField & 0x3FFF;
      f.column = columnField & 0xFF;
      if (offsets && f.rowRelative) {
        // A 14-bit signed offset.
        const int offset =
            (rowField & 0x2000) != 0 ? static_cast<int>(f.row) - 0x4000 : static_cast<int>(f.row);
        // Example: row bits 0x3FFF have 0x2000 set and give -1; from row 0 the result wraps to
        // 0x3FFF, the last of 16384 rows.
        f.row = static_cast<std::uint32_t>(static_cast<int>(place_.row) + offset) & 0x3FFF;
      }
    }
    // Column offsets use the low byte as a signed value in every version: from column 2, a byte of
    // 0xFE is -2 and gives column 0; the result is masked to 0..255.
    if (offsets && f.columnRelative)
      f.column = (place_.column + static_cast<std::int8_t>(columnField & 0xFF)) & 0xFF;
    return f;
  }

  // A column field: 16 bits in BIFF8, 8 before.
  std::uint16_t columnField() { return biff8() ? in_.u16() : in_.u8(); }

  std::string reference(bool offsets) {
    // The row is read into a local first because the order in which function arguments are
    // evaluated is unspecified, and reading both inside the call could take the column bytes
    // first.
    const std::uint16_t row = in_.u16();
    return fields(row, columnField(), offsets).text();
  }

  std::string area(bool offsets) {
    // Declarators are initialised in order, so both rows are read before both columns, matching
    // the token's layout.
    const std::uint16_t row1 = in_.u16(), row2 = in_.u16();
    const std::uint16_t col1 = columnField(), col2 = columnField();
    const CellFields first = fields(row1, col1, offsets), last = fields(row2, col2, offsets);
    // Only areas read without offsets collapse. Rows 0 to lastRow print as a whole-column range of
    // columns only, such as the area from column 0 to column 2 over every BIFF8 row.
    if (!offsets && first.row == 0 && last.row == lastRow())
      return columnLine(first.column, first.columnRelative) + ":" +
             columnLine(last.column, last.columnRelative);
    // Likewise, columns 0 to 255 give a whole-row range: relative rows 2 to 4 print as 3:5.
    if (!offsets && first.column == 0 && last.column == 0xFF)
      return rowLine(first.row, first.rowRelative) + ":" + rowLine(last.row, last.rowRelative);
    return first.text() + ":" + last.text();
  }

  static std::string columnLine(std::uint32_t column, bool relative) {
    return std::string(relative ? "" : "$") + sheets::columnLetters(column);
  }
  static std::string rowLine(std::uint32_t row, bool relative) {
    return std::string(relative ? "" : "$") + std::to_string(row + 1);
  }

  // "Sheet1", "'My sheet'", "Sheet1:Sheet3", "[1]Other" for a BIFF8 EXTERNSHEET index.
  std::optional<std::string> sheetPrefix(std::uint16_t index) {
    // A bad EXTERNSHEET or book index fails the formula. A sheet index that is negative or beyond
    // the name list yields #REF, to which step adds "!" and the cell, giving #REF!A1.
    if (index >= links_.sheetRanges.size()) return std::nullopt;
    const SheetRange& range = links_.sheetRanges[index];
    if (range.book >= links_.books.size()) return std::nullopt;
    const LinkBook& book = links_.books[range.book];
    // The workbook's own book takes its sheet names from sheetNames; add-in and external books use
    // their own sheets list.
    const std::vector<std::string>& names =
        book.kind == LinkBook::Kind::Self ? links_.sheetNames : book.sheets;
    if (range.first < 0 || range.last < 0 ||
        static_cast<std::size_t>(range.first) >= names.size() ||
        static_cast<std::size_t>(range.last) >= names.size()) {
      return std::string("#REF");
    }
    std::string text = names[static_cast<std::size_t>(range.first)];
    if (range.last != range.first) text += ":" + names[static_cast<std::size_t>(range.last)];
    // Only external books get the [n] prefix, as in [1]Other, which quoteSheetName leaves bare
    // when the sheet names are plain.
    if (book.kind == LinkBook::Kind::External)
      text = "[" + std::to_string(book.externalNumber) + "]" + text;
    return quoteSheetName(text);
  }

  // BIFF5: the sheets a 3-D reference names, from its own sheet indexes.
  std::optional<std::string> sheetPrefix5(std::int16_t first, std::int16_t last) {
    // Unlike sheetPrefix, a negative or out-of-range index here fails the whole formula rather
    // than producing #REF.
    const auto& names = links_.sheetNames;
    if (first < 0 || last < 0 || static_cast<std::size_t>(first) >= names.size() ||
        static_cast<std::size_t>(last) >= names.size()) {
      return std::nullopt;
    }
    std::string text = names[static_cast<std::size_t>(first)];
    if (last != first) text += ":" + names[static_cast<std::size_t>(last)];
    return quoteSheetName(text);
  }

  std::optional<std::string> threeD() {
    if (biff8()) return sheetPrefix(in_.u16());
    in_.skip(2 + 8);  // index into the BIFF5 EXTERNSHEET list, reserved
    const std::int16_t first = in_.i16();
    const std::int16_t last = in_.i16();
    return sheetPrefix5(first, last);
  }

  std::optional<std::string> definedName(std::size_t oneBased) {
    // Indexes are 1-based; 0 or one past the end answers nothing.
    if (oneBased == 0 || oneBased > links_.definedNames.size()) return std::nullopt;
    return links_.definedNames[oneBased - 1];
  }

  std::optional<std::string> externalName() {
    // In BIFF8 the name index counts within the book. For this workbook it picks a defined name,
    // for an external book it is prefixed [n]!, and for an add-in book it stands bare.
    if (biff8()) {
      const std::uint16_t index = in_.u16();
      const std::uint16_t name = in_.u16();
      in_.skip(2);
      if (index >= links_.sheetRanges.size()) return std::nullopt;
      const std::uint16_t bookIndex = links_.sheetRanges[index].book;
      if (bookIndex >= links_.books.size()) return std::nullopt;
      const LinkBook& book = links_.books[bookIndex];
      if (book.kind == LinkBook::Kind::Self) return definedName(name);
      if (name == 0 || name > book.names.size()) return std::nullopt;
      const std::string& text = book.names[name - 1];
      if (book.kind == LinkBook::Kind::External)
        return "[" + std::to_string(book.externalNumber) + "]!" + text;
      return text;
    }
    const std::int16_t index = in_.i16();
    in_.skip(8);
    const std::uint16_t name = in_.u16();
    in_.skip(12);
    // BIFF5 stores a signed book index whose sign is ignored here; it is 1-based into books, as
    // the name index is into that book's names.
    const std::size_t book = static_cast<std::size_t>(index < 0 ? -index : index);
    if (book == 0 || book > links_.books.size()) return std::nullopt;
    const auto& names = links_.books[book - 1].names;
    if (name == 0 || name > names.size()) return std::nullopt;
    return names[name - 1];
  }

  // Takes the top count entries as arguments, bottom-most first, joins them with commas and pushes
  // name(args); a count of 0 gives name(). Pending spaces go before the name through push.
  bool call(const std::string& name, std::size_t count) {
    if (count > stack_.size()) return false;
    std::string args;
    for (std::size_t i = stack_.size() - count; i < stack_.size(); ++i) {
      if (i != stack_.size() - count) args += ",";
      // A union as an argument is parenthesised, or its comma would split the argument.
      args += paren(stack_[i], stack_[i].level == kUnion);
    }
    // The arguments leave the stack only after their text is built, because the loop reads them in
    // place.
    stack_.resize(stack_.size() - count);
    push(name + "(" + args + ")");
    return true;
  }

  // An array constant's values from the data after the tokens: {1,2;3,4}.
  std::optional<std::string> arrayConstant() {
    std::size_t columns = extra_.u8();
    std::size_t rows = extra_.u16();
    // BIFF8 stores columns and rows minus one, so bytes of 1 and 1 give a 2x2 array; earlier
    // versions store them as they are, with a column count of 0 meaning 256.
    if (biff8()) {
      columns += 1;
      rows += 1;
    } else if (columns == 0) {
      columns = 256;
    }
    // Every value takes at least one byte, so more cells than remaining bytes cannot all be
    // present; checking first also bounds the loop and the size of the output.
    if (extra_.failed() || rows * columns > extra_.remaining()) return std::nullopt;
    std::string out = "{";
    for (std::size_t r = 0; r < rows; ++r) {
      if (r > 0) out += ";";
      for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0) out += ",";
        const std::uint8_t kind = extra_.u8();
        switch (kind) {
          // Kind 0x00 adds no text between its separators and skips its eight data bytes.
          case 0x00:
            extra_.skip(8);
            break;
          case 0x01:
            out += numberText(extra_.f64());
            break;
          case 0x02:
            // Strings here take a 16-bit length in BIFF8 and an 8-bit one before, through the
            // longLength argument.
            out += quoted(versionString(extra_, place_.biff, biff8(), codePage_));
            break;
          case 0x04:
            out += extra_.u8() != 0 ? "TRUE" : "FALSE";
            extra_.skip(7);
            break;
          case 0x10: {
            // An unknown error code fails the formula, as does any kind not listed in this switch.
            const auto text = errorText(extra_.u8());
            if (!text) return std::nullopt;
            out += *text;
            extra_.skip(7);
            break;
          }
          default:
            return std::nullopt;
        }
        // Checking after each value keeps a short buffer from yielding a run of zeros printed as 0
        // or FALSE.
        if (extra_.failed()) return std::nullopt;
      }
    }
    return out + "}";
  }

  bool attribute() {
    const std::uint8_t options = in_.u8();
    // The options byte is a bit set, tested in this order, so a token with several bits set is
    // handled by the first match; the data field is one byte in BIFF2 and two later.
    const std::uint16_t data = place_.biff <= 2 ? in_.u8() : in_.u16();
    if ((options & 0x04) != 0) {  // tAttrChoose: the jump table of CHOOSE
      // The table holds data+1 offsets of 2 bytes each (1 in BIFF2): a data value of 3 skips 8
      // bytes.
      in_.skip((static_cast<std::size_t>(data) + 1) * (place_.biff <= 2 ? 1 : 2));
      return true;
    }
    if ((options & 0x10) != 0) {  // tAttrSum: SUM of one argument
      return call("SUM", 1);
    }
    if ((options & 0x40) != 0 || (options & 0x41) == 0x41) {  // tAttrSpace, tAttrSpaceSemi
      // The low byte says where the spaces go and whether they are spaces (even kind) or line
      // breaks (odd kind); the high byte is their count. Kinds 0-1 go before the next operand or
      // operator, 2-3 before tParen's opening parenthesis and 4-5 before its closing one. Example:
      // data 0x0300 queues three spaces for the next token.
      const std::uint8_t kind = data & 0xFF;
      const std::size_t count = data >> 8;
      const char c = kind % 2 == 0 ? ' ' : '\n';
      if (kind <= 1) spaces_.append(count, c);
      if (kind == 2 || kind == 3) openSpaces_.append(count, c);
      if (kind == 4 || kind == 5) closeSpaces_.append(count, c);
      // Spaces before the leading "=" (6) are not part of the text.
    }
    // tAttrSemi (volatile), tAttrIf, tAttrSkip and the like only steer evaluation.
    return true;
  }

  // Applies one token to the stack; a false result fails the whole formula.
  bool step() {
    const std::uint8_t token = in_.u8();
    if (token >= 0x03 && token <= 0x11) {
      const Binary& op = kBinary[token - 0x03];
      Expr right, left;
      if (!pop(right) || !pop(left)) return false;
      // Pending spaces go after the left operand, before the operator symbol.
      const std::string symbol = takeSpaces() + op.symbol;
      // The left operand is wrapped only when it binds more loosely than the operator, and the
      // right one also when it binds equally loosely, which keeps left-to-right grouping: 1-(2-3)
      // keeps its parentheses, while (1-2)-3 prints as 1-2-3.
      stack_.push_back(
          {paren(left, left.level < op.level) + symbol + paren(right, right.level <= op.level),
           op.level});
      return true;
    }
    switch (token) {
      case 0x12:    // tUplus
      case 0x13: {  // tUminus
        Expr operand;
        if (!pop(operand)) return false;
        const std::string sign = takeSpaces() + (token == 0x12 ? "+" : "-");
        // A sign wraps any looser operand: -(2^2) keeps its parentheses because kPower is below
        // kPrefix, while -A1 stays bare.
        stack_.push_back({sign + paren(operand, operand.level < kPrefix), kPrefix});
        return true;
      }
      case 0x14: {  // tPercent
        Expr operand;
        if (!pop(operand)) return false;
        // A looser operand is wrapped so the % applies to all of it, as in (1+2)%.
        stack_.push_back({paren(operand, operand.level < kPercent) + takeSpaces() + "%", kPercent});
        return true;
      }
      case 0x15: {  // tParen
        Expr operand;
        if (!pop(operand)) return false;
        // A stored parenthesis always prints and yields an atom; the spaces recorded for its inner
        // edges are placed inside it.
        std::string text = takeSpaces() + std::exchange(openSpaces_, {}) + "(" + operand.text +
                           std::exchange(closeSpaces_, {}) + ")";
        stack_.push_back({std::move(text), kAtom});
        return true;
      }
      case 0x16:
        // An empty operand makes an omitted argument print as nothing between commas, as in
        // IF(A1,,B1).
        push("");
        return true;  // tMissArg
      case 0x17: {    // tStr
        // tStr has an 8-bit length in every version, so longLength is false.
        push(quoted(versionString(in_, place_.biff, false, codePage_)));
        return true;
      }
      case 0x19:
        return attribute();
      case 0x1C: {  // tErr
        const auto text = errorText(in_.u8());
        if (!text) return false;
        push(std::string(*text));
        return true;
      }
      case 0x1D:
        push(in_.u8() != 0 ? "TRUE" : "FALSE");
        return true;  // tBool
      case 0x1E:
        // tInt is unsigned, 0 to 65535.
        push(std::to_string(in_.u16()));
        return true;  // tInt
      case 0x1F:
        push(numberText(in_.f64()));
        return true;  // tNum
      default:
        break;
    }
    // Tokens below 0x20 that the switch above did not handle, and any token from 0x80 up, are not
    // decoded.
    if (token < 0x20 || token >= 0x80) return false;  // tExp, tTbl, tExtended, BIFF4 tSheet…
    // Operand and function tokens come in reference, value and array classes of one base.
    switch (0x20 | (token & 0x1F)) {
      // The class bits are dropped, so 0x41 and 0x61 both reach tFunc as 0x21.
      case 0x20: {  // tArray
        // tArray's own bytes are skipped (7 in BIFF5 and BIFF8, 6 before); its values come from
        // the extra data, in token order.
        in_.skip(biff8() || place_.biff == 5 ? 7 : 6);
        auto text = arrayConstant();
        if (!text) return false;
        push(std::move(*text));
        return true;
      }
      case 0x21: {  // tFunc
        // The function index is one byte up to BIFF3 and two bytes after; tFunc takes its argument
        // count from the function table.
        const std::uint16_t index = place_.biff <= 3 ? in_.u8() : in_.u16();
        const BuiltinFunction* f = builtinFunction(index);
        return f != nullptr && call(f->name, static_cast<std::size_t>(f->fixedArguments));
      }
      case 0x22: {  // tFuncVar
        // The low seven bits give the argument count.
        const std::size_t count = in_.u8() & 0x7F;
        const std::uint16_t index = place_.biff <= 3 ? in_.u8() : in_.u16();
        if ((index & 0x8000) != 0) return false;  // a macro command
        if (index == 0xFF) {
          // An add-in or newer function: its name is the first argument.
          if (count == 0 || count > stack_.size()) return false;
          // The name is the bottom-most of the count arguments.
          const std::size_t at = stack_.size() - count;
          std::string name = stack_[at].text;
          // Only names that .xlsx defines bare lose the _xlfn. prefix: _xlfn.IFERROR prints as
          // IFERROR, while other prefixed names keep the prefix.
          if (name.starts_with(kFuturePrefix) && isOoxmlFunction(name.substr(kFuturePrefix.size())))
            name.erase(0, kFuturePrefix.size());
          // The name leaves the stack, so call sees only the count-1 real arguments.
          stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(at));
          return call(name, count - 1);
        }
        const BuiltinFunction* f = builtinFunction(index);
        return f != nullptr && call(f->name, count);
      }
      case 0x23: {  // tName
        // tName is decoded only from BIFF5 on.
        if (place_.biff < 5) return false;
        const std::uint16_t index = in_.u16();
        in_.skip(biff8() ? 2 : 12);
        auto name = definedName(index);
        if (!name) return false;
        push(std::move(*name));
        return true;
      }
      case 0x24:
        push(reference(false));
        return true;  // tRef
      case 0x25:
        push(area(false));
        return true;  // tArea
      case 0x26:      // tMemArea: the area's rectangles follow the tokens
      case 0x27:      // tMemErr
      case 0x28:      // tMemNoMem
        // Memory tokens push nothing; their fixed fields are skipped so the next token is read
        // from the right place.
        in_.skip(place_.biff <= 2 ? 5 : 6);
        if ((0x20 | (token & 0x1F)) == 0x26) {
          // tMemArea's rectangle list is the next item in the extra data, so it must be consumed
          // here for a later tArray to read its own values: 8 bytes per rectangle in BIFF8, 6
          // before.
          const std::size_t count = extra_.u16();
          extra_.skip(count * (biff8() ? 8 : 6));
        }
        return true;
      case 0x29:  // tMemFunc
        in_.skip(place_.biff <= 2 ? 1 : 2);
        return true;
      case 0x2A:  // tRefErr
        // A deleted reference still has its fields, which are skipped so the stream stays aligned.
        in_.skip(biff8() ? 4 : 3);
        push("#REF!");
        return true;
      case 0x2B:  // tAreaErr
        in_.skip(biff8() ? 8 : 6);
        push("#REF!");
        return true;
      // Shared-formula forms: relative fields are offsets from place_'s cell.
      case 0x2C:
        push(reference(true));
        return true;  // tRefN
      case 0x2D:
        push(area(true));
        return true;  // tAreaN
      case 0x2E:      // tMemAreaN
      case 0x2F:      // tMemNoMemN
        in_.skip(place_.biff <= 2 ? 1 : 2);
        return true;
      case 0x39: {  // tNameX
        if (place_.biff < 5) return false;
        auto name = externalName();
        if (!name) return false;
        push(std::move(*name));
        return true;
      }
      case 0x3A:    // tRef3d
      case 0x3C: {  // tRefErr3d
        auto prefix = threeD();
        if (!prefix) return false;
        // The reference is read even for tRefErr3d, to move past its fields, and is then replaced
        // by #REF!.
        std::string target = reference(false);
        // 0x1C is the low five bits of tRefErr3d in every class (0x3C, 0x5C, 0x7C).
        if ((token & 0x1F) == 0x1C) target = "#REF!";
        push(*prefix + "!" + target);
        return true;
      }
      case 0x3B:    // tArea3d
      case 0x3D: {  // tAreaErr3d
        auto prefix = threeD();
        if (!prefix) return false;
        std::string target = area(false);
        if ((token & 0x1F) == 0x1D) target = "#REF!";
        push(*prefix + "!" + target);
        return true;
      }
      default:
        return false;
    }
  }

  Cursor in_;
  Cursor extra_;
  const FormulaPlace& place_;
  const FormulaLinks& links_;
  CodePage& codePage_;
  std::vector<Expr> stack_;
  std::string spaces_, openSpaces_, closeSpaces_;
};

// A sheet name that reads as a cell address must be quoted. After the A1 parser, this checks for
// an optional R with digits, then an optional C with digits, covering the whole name: R2C3, RC and
// C count as addresses, but Rate does not, because its 'a' stops the scan at 1 of 4 characters.
bool looksLikeCellAddress(const std::string& name) {
  std::uint32_t column = 0, row = 0;
  if (parseCellReference(name, column, row)) return true;
  // R1C1 forms: R, C, R1, C1, R1C1.
  std::size_t i = 0;
  auto upper = [&](std::size_t at) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(name[at])));
  };
  auto digits = [&] {
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) != 0) ++i;
  };
  if (i < name.size() && upper(i) == 'R') {
    ++i;
    digits();
  }
  if (i < name.size() && upper(i) == 'C') {
    ++i;
    digits();
  }
  // An empty name would pass the scan, so it is excluded here.
  return i == name.size() && !name.empty();
}

}  // namespace

std::optional<std::string> decompileFormula(std::span<const std::uint8_t> tokens,
                                            std::span<const std::uint8_t> extra,
                                            const FormulaPlace& place, const FormulaLinks& links,
                                            CodePage& codePage) {
  return Decompiler(tokens, extra, place, links, codePage).run();
}

std::string quoteSheetName(const std::string& name) {
  // First pass: the name must be non-empty, must not start with a digit and must hold only the
  // listed characters, with '[' allowed only as the first character.
  bool plain = !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) == 0;
  for (std::size_t i = 0; plain && i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // A range of sheets ("Sheet1:Sheet3") and an external book's "[1]" stay unquoted when
    // their names are plain.
    plain = std::isalnum(c) != 0 || c == '_' || c == '.' || c >= 0x80 || c == ':' ||
            (c == '[' && i == 0) || c == ']';
  }
  if (plain) {
    std::string rest = name;
    // Only the sheet names after an external book's [n] are checked as parts.
    if (rest.starts_with('[')) rest = rest.substr(rest.find(']') + 1);
    // Each part split at ':' must be non-empty, must not start with a digit and must not read as
    // an address; the <= lets a trailing ':' produce an empty last part, which forces quoting.
    for (std::size_t start = 0; plain && start <= rest.size();) {
      const auto colon = rest.find(':', start);
      const std::string part =
          rest.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      plain = !part.empty() && std::isdigit(static_cast<unsigned char>(part[0])) == 0 &&
              !looksLikeCellAddress(part);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  if (plain) return name;
  // Quoting doubles each embedded apostrophe: it's becomes 'it''s'.
  std::string out = "'";
  for (const char c : name) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace quillo::intake::xls
