#include "core/intake/text_decode.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/util/utf8.h"

namespace quillo::intake {
namespace {

std::string undecodableMessage(std::string_view name) {
  return "「" + std::string(name) + "」无法解码为正文。请选择受支持的文档，或将文本另存为 UTF-8。";
}

std::string controlCharacterMessage(std::string_view name) {
  return "「" + std::string(name) + "」含有二进制控制字符，无法可靠地作为正文比较。";
}

// Tab, LF, VT, FF and CR are text; every other C0 control, DEL and the C1 controls are not.
bool isForbiddenControl(char32_t c) {
  return c <= 0x08 || (c >= 0x0E && c <= 0x1F) || (c >= 0x7F && c <= 0x9F);
}

enum class Verdict { Ok, Malformed, Control };

// True when some byte of the eight is below 0x20 or is 0x7F (the word holds ASCII only).
bool mayHoldControl(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const std::uint64_t below20 = (word - 0x20 * kOnes) & ~word & kHigh;
  const std::uint64_t del = word ^ (0x7F * kOnes);
  const std::uint64_t isDel = (del - kOnes) & ~del & kHigh;
  return (below20 | isDel) != 0;
}

// Validates UTF-8 as a strict decoder does (no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequence) and looks for forbidden controls on the way. A malformed
// sequence anywhere wins over a control character, as decoding happens before the check.
Verdict checkUtf8(const std::uint8_t* p, std::size_t size) {
  bool control = false;
  std::size_t i = 0;
  while (i < size) {
    // ASCII runs dominate most text: eight bytes at a time, looked at one by one only when
    // the block may hold a control character (every line break makes it so).
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ULL) break;
      if (!control && mayHoldControl(word)) {
        for (int k = 0; k < 8; ++k) control |= isForbiddenControl(p[i + k]);
      }
      i += 8;
    }
    if (i >= size) break;
    const std::uint8_t b = p[i];
    if (b < 0x80) {
      control |= isForbiddenControl(b);
      ++i;
      continue;
    }
    if (b >= 0xE1 && b <= 0xEC && i + 3 <= size && (p[i + 1] & 0xC0) == 0x80 &&
        (p[i + 2] & 0xC0) == 0x80) {
      i += 3;  // the common three-byte case (most CJK text) needs no range checks
      continue;
    }
    std::size_t length;
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      if (b == 0xC2 && i + 1 < size && p[i + 1] <= 0x9F) control = true;  // C1 controls
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) lo = 0xA0;  // overlong
      if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) lo = 0x90;  // overlong
      if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      return Verdict::Malformed;
    }
    if (i + length > size) return Verdict::Malformed;
    if (p[i + 1] < lo || p[i + 1] > hi) return Verdict::Malformed;
    for (std::size_t k = 2; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return Verdict::Malformed;
    }
    i += length;
  }
  return control ? Verdict::Control : Verdict::Ok;
}

std::optional<std::string> decodeUtf16(const std::uint8_t* p, std::size_t size, bool littleEndian,
                                       bool& control) {
  if (size % 2 != 0) return std::nullopt;  // odd trailing byte
  std::string out;
  out.reserve(size + size / 2);
  auto unit = [&](std::size_t i) -> char16_t {
    return littleEndian ? static_cast<char16_t>(p[i] | (p[i + 1] << 8))
                        : static_cast<char16_t>((p[i] << 8) | p[i + 1]);
  };
  for (std::size_t i = 0; i < size; i += 2) {
    char32_t c = unit(i);
    if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;  // lone low surrogate
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 4 > size) return std::nullopt;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    control |= isForbiddenControl(c);
    appendUtf8(out, c);
  }
  return out;
}

// UTF-8 text is checked where it lies, and handed on as a view of the bytes; UTF-16 is
// decoded into `decoded` first.
Result<std::string_view> decodeInPlace(std::span<const std::uint8_t> bytes, std::string_view name,
                                       std::string& decoded) {
  const std::uint8_t* p = bytes.data();
  const std::size_t size = bytes.size();
  if (size >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
    bool control = false;
    auto text = decodeUtf16(p + 2, size - 2, p[0] == 0xFF, control);
    if (!text) return fail(undecodableMessage(name));
    if (control) return fail(controlCharacterMessage(name));
    decoded = std::move(*text);
    return std::string_view(decoded);
  }
  std::size_t start = 0;
  if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) start = 3;
  switch (checkUtf8(p + start, size - start)) {
    case Verdict::Malformed:
      return fail(undecodableMessage(name));
    case Verdict::Control:
      return fail(controlCharacterMessage(name));
    case Verdict::Ok:
      break;
  }
  return std::string_view(reinterpret_cast<const char*>(p + start), size - start);
}

}  // namespace

Result<std::vector<std::string>> decodeTextLines(std::span<const std::uint8_t> bytes,
                                                 std::string_view name) {
  std::string decoded;
  auto text = decodeInPlace(bytes, name, decoded);
  if (!text) return fail(text.error());
  return splitLines(*text);
}

Result<std::string> decodeTextFile(std::span<const std::uint8_t> bytes, std::string_view name) {
  std::string decoded;
  auto text = decodeInPlace(bytes, name, decoded);
  if (!text) return fail(text.error());
  if (text->data() == decoded.data()) return decoded;
  return std::string(*text);
}

}  // namespace quillo::intake
