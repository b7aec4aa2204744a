/*
 * Reads the little-endian fields of BIFF records through Cursor, whose bytes method holds the
 * single bounds check that every other read goes through; after one short read the cursor stays
 * failed and answers zeros. RecordStream cuts a stream into records by their 4-byte headers.
 * CodePage turns legacy byte strings into UTF-8 through an iconv converter that it opens on the
 * first non-ASCII decode and opens again after select changes the page. The string helpers,
 * errorText and rkValue decode the value forms that records and formulas share.
 */
#include "core/intake/workbook_xls_records.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "core/util/utf8.h"

namespace quillo::intake::xls {

std::uint8_t Cursor::u8() {
  const auto b = bytes(1);
  return b.empty() ? 0 : b[0];
}

std::uint16_t Cursor::u16() {
  const auto b = bytes(2);
  return b.empty() ? 0 : static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t Cursor::u32() {
  const auto b = bytes(4);
  if (b.empty()) return 0;
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

double Cursor::f64() {
  const auto b = bytes(8);
  if (b.empty()) return 0;
  std::uint64_t bits = 0;
  // Builds the 64-bit pattern from the last byte down so that byte 0 ends lowest, then copies it
  // into a double bit for bit.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[static_cast<std::size_t>(i)];
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::span<const std::uint8_t> Cursor::bytes(std::size_t n) {
  // Compares n with the bytes left rather than computing pos_+n, which cannot overflow; once the
  // cursor has failed, every later read answers empty.
  if (failed_ || n > data_.size() - pos_) {
    failed_ = true;
    return {};
  }
  const auto out = data_.subspan(pos_, n);
  pos_ += n;
  return out;
}

CodePage::~CodePage() {
  // converter_ holds (iconv_t)-1 when both opens failed, and that value must not be closed.
  if (opened_ && converter_ != reinterpret_cast<void*>(-1))
    iconv_close(static_cast<iconv_t>(converter_));
}

void CodePage::select(std::uint16_t number) {
  // The same number keeps the open converter; any other number closes it, so the next non-ASCII
  // decode opens one for the new page.
  if (number == number_) return;
  if (opened_ && converter_ != reinterpret_cast<void*>(-1))
    iconv_close(static_cast<iconv_t>(converter_));
  opened_ = false;
  number_ = number;
}

std::string CodePage::decode(std::span<const std::uint8_t> bytes) {
  std::string out;
  bool ascii = true;
  for (const auto b : bytes) ascii = ascii && b < 0x80;
  // Pure ASCII is copied without touching the converter.
  if (ascii) return std::string(bytes.begin(), bytes.end());
  if (!opened_) {
    // Excel's own numbers for the Macintosh and Windows code pages of its early versions, then
    // the Windows code pages by number; 1200 is UTF-16, which a byte string cannot hold.
    std::string name;
    switch (number_) {
      case 367:
        name = "ASCII";
        break;
      case 10000:
      case 32768:
        name = "MACINTOSH";
        break;
      case 32769:
      case 1200:
        name = "CP1252";
        break;
      default:
        name = "CP" + std::to_string(number_);
    }
    converter_ = iconv_open("UTF-8", name.c_str());
    // An unknown page falls back to CP1252; if that also fails, converter_ stays -1 and opened_
    // still stops further attempts.
    if (converter_ == reinterpret_cast<void*>(-1)) converter_ = iconv_open("UTF-8", "CP1252");
    opened_ = true;
  }
  if (converter_ == reinterpret_cast<void*>(-1)) {
    // Without a converter, each byte becomes the code point of the same value.
    for (const auto b : bytes) appendUtf8(out, b);
    return out;
  }
  auto* cd = static_cast<iconv_t>(converter_);
  // Resets any shift state left over from an earlier call.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): iconv's input is not const in glibc
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  std::size_t inLeft = bytes.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    // A non-error return means all the input was converted.
    if (done != static_cast<std::size_t>(-1)) break;
    // E2BIG only means the buffer filled; its output is already appended, so the loop goes round
    // for more.
    if (errno == E2BIG) continue;
    // An invalid or cut-off sequence: one replacement character for its first byte.
    appendUtf8(out, 0xFFFD);
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

std::optional<Record> RecordStream::next() {
  if (pos_ + 4 > stream_.size()) return std::nullopt;
  Record r;
  r.offset = pos_;
  r.type = static_cast<std::uint16_t>(stream_[pos_] | (stream_[pos_ + 1] << 8));
  const std::size_t length = static_cast<std::size_t>(stream_[pos_ + 2] | (stream_[pos_ + 3] << 8));
  // A body running past the stream answers nothing and leaves the position unchanged, so the next
  // call finds the same truncated record again.
  if (pos_ + 4 + length > stream_.size()) return std::nullopt;
  r.body = stream_.subspan(pos_ + 4, length);
  pos_ += 4 + length;
  return r;
}

std::uint16_t RecordStream::peekType() const {
  if (pos_ + 4 > stream_.size()) return 0;
  return static_cast<std::uint16_t>(stream_[pos_] | (stream_[pos_ + 1] << 8));
}

std::string latin1OrUtf16(std::span<const std::uint8_t> chars, bool wide) {
  std::string out;
  out.reserve(chars.size());
  if (!wide) {
    for (const auto b : chars) appendUtf8(out, b);
    return out;
  }
  // An odd trailing byte is dropped.
  for (std::size_t i = 0; i + 1 < chars.size(); i += 2) {
    char32_t unit = static_cast<char32_t>(chars[i] | (chars[i + 1] << 8));
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < chars.size()) {
      const auto low = static_cast<char32_t>(chars[i + 2] | (chars[i + 3] << 8));
      if (low >= 0xDC00 && low < 0xE000) {
        // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;  // a lone surrogate
    appendUtf8(out, unit);
  }
  return out;
}

std::string unicodeString(Cursor& cursor, bool longLength) {
  // The header holds the count, then the flags, then the run count and the phonetic size when
  // their flag bits are set; the count is in characters, so wide strings take twice as many bytes.
  const std::size_t count = longLength ? cursor.u16() : cursor.u8();
  const std::uint8_t flags = cursor.u8();
  const bool wide = (flags & 0x01) != 0;
  const std::size_t runs = (flags & 0x08) != 0 ? cursor.u16() : 0;
  const std::size_t phonetic = (flags & 0x04) != 0 ? cursor.u32() : 0;
  std::string out = latin1OrUtf16(cursor.bytes(count * (wide ? 2 : 1)), wide);
  cursor.skip(runs * 4);
  cursor.skip(phonetic);
  return out;
}

std::string byteString(Cursor& cursor, bool longLength, CodePage& codePage) {
  const std::size_t count = longLength ? cursor.u16() : cursor.u8();
  return codePage.decode(cursor.bytes(count));
}

std::optional<std::string_view> errorText(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    case 0x2A:
      return "#N/A";
    case 0x2B:
      return "#GETTING_DATA";
    default:
      return std::nullopt;
  }
}

double rkValue(std::uint32_t rk) {
  double value = 0;
  if ((rk & 0x02) != 0) {
    // Bit 1 set: the upper 30 bits are a signed integer, shifted down with its sign; 0x1F6 gives
    // 125, and 0x1F7 gives 1.25 after the divide.
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    // Otherwise the upper 30 bits are the top of a double whose lower bits are all zero.
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) != 0 ? value / 100 : value;
}

}  // namespace quillo::intake::xls
