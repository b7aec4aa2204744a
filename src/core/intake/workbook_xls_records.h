// File: workbook_xls_records.h
//
// The byte level of legacy (BIFF2–BIFF8) workbook streams, shared by the record reader and the
// formula decompiler: little-endian fields read through a bounds-checked cursor, the stream cut
// into records, and the two string forms — byte strings in the workbook's code page (BIFF2–5)
// and BIFF8's Unicode strings (one byte per character when their high bytes are all zero,
// UTF-16LE otherwise). Every read past the end of its record fails the cursor instead of
// reading on, so a truncated or lying length field costs a refusal, never a stray read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::intake::xls {

// The record layouts differ by BIFF version: 2, 3, 4, 5 (also Excel 95's BIFF7) or 8.
using BiffVersion = int;

// Bytes of a record read front to back. A read past the end sets `failed` and answers zeros.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> data) : data_(data) {}

  std::uint8_t u8();
  std::uint16_t u16();
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::uint32_t u32();
  double f64();
  std::span<const std::uint8_t> bytes(std::size_t n);
  void skip(std::size_t n) { (void)bytes(n); }

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
  bool failed() const { return failed_; }
  std::span<const std::uint8_t> rest() const {
    return failed_ ? data_.last(0) : data_.subspan(pos_);
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// Legacy text in a Windows (or Macintosh) code page, turned into UTF-8. Undecodable bytes
// become U+FFFD rather than failing the workbook.
class CodePage {
 public:
  CodePage() = default;
  ~CodePage();
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  // The CODEPAGE record's number (1252, 936, 10000, …); an unknown one keeps Windows-1252.
  void select(std::uint16_t number);
  std::string decode(std::span<const std::uint8_t> bytes);

 private:
  std::uint16_t number_ = 1252;
  void* converter_ = nullptr;  // iconv_t, opened on first use
  bool opened_ = false;
};

// One record: its type and its body.
struct Record {
  std::uint16_t type = 0;
  std::span<const std::uint8_t> body;
  std::size_t offset = 0;  // of its header in the stream
};

// The records of a stream, from `offset`; nothing when a header or body runs past the end.
class RecordStream {
 public:
  explicit RecordStream(std::span<const std::uint8_t> stream, std::size_t offset = 0)
      : stream_(stream), pos_(offset) {}
  std::optional<Record> next();
  // The type of the record after the last one read (0 at the end), without taking it.
  std::uint16_t peekType() const;

 private:
  std::span<const std::uint8_t> stream_;
  std::size_t pos_;
};

inline constexpr std::uint16_t kContinue = 0x003C;

// Text of BIFF8 Unicode characters: `count` characters, one byte each (Latin-1) or two
// (UTF-16LE), as the flags byte before them said.
std::string latin1OrUtf16(std::span<const std::uint8_t> chars, bool wide);

// A BIFF8 string with its header (length, 8 or 16 bits, then flags, optional rich-text run
// count and phonetic size), its characters and the trailing run and phonetic data skipped.
std::string unicodeString(Cursor& cursor, bool longLength);

// A byte string of BIFF2–5 with its 8 or 16-bit length.
std::string byteString(Cursor& cursor, bool longLength, CodePage& codePage);

// A string in the version's form: BIFF8's Unicode string, or a byte string before.
inline std::string versionString(Cursor& cursor, BiffVersion biff, bool longLength,
                                 CodePage& codePage) {
  return biff >= 8 ? unicodeString(cursor, longLength) : byteString(cursor, longLength, codePage);
}

// The display text of a cell error code (0x07 → "#DIV/0!"); nothing for a code Excel never
// writes.
std::optional<std::string_view> errorText(std::uint8_t code);

// An RK number: a 30-bit integer or the high bits of a double, maybe divided by 100.
double rkValue(std::uint32_t rk);

}  // namespace quillo::intake::xls
