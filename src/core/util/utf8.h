// File: utf8.h
//
// The UTF-8 primitives every module shares: stepping through code points, writing one back,
// the whitespace set of every comparison, trimming it, counting code points and cutting a text
// at a code-point boundary. Texts are UTF-8 and a character is a code point.
//
// Decoding never fails and never reads past the end: a byte that does not start a well-formed
// sequence (overlong forms, surrogates, values past U+10FFFF, truncated or interrupted
// sequences, stray continuation bytes) decodes as U+FFFD and advances by exactly one byte, so
// every walk makes progress.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillo {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

inline bool isContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// Decodes the code point starting at `pos` (< text.size()) into `out` and returns the position
// just past it. Inline: the engine's text rules call it once per character on every line.
inline std::size_t nextCodePoint(std::string_view text, std::size_t pos, char32_t& out) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    out = b0;
    return pos + 1;
  }
  int extra = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0 && b0 >= 0xC2) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    out = kReplacementCharacter;
    return pos + 1;
  }
  if (pos + static_cast<std::size_t>(extra) >= text.size()) {
    out = kReplacementCharacter;
    return pos + 1;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char b = byte(pos + static_cast<std::size_t>(i));
    if ((b & 0xC0) != 0x80) {
      out = kReplacementCharacter;
      return pos + 1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    out = kReplacementCharacter;
    return pos + 1;
  }
  out = cp;
  return pos + 1 + static_cast<std::size_t>(extra);
}

// Appends the UTF-8 form of a scalar value (callers never pass surrogates or values past
// U+10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

// U+0009–U+000D, U+0020, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000 and U+FEFF (the set of JavaScript's \s). U+0085 is deliberately not whitespace.
constexpr bool isWhitespace(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  switch (c) {
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Byte length of the whitespace character starting at `pos`, 0 when there is none there (or
// `pos` is at or past the end).
inline std::size_t whitespaceLength(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  char32_t c;
  const std::size_t next = nextCodePoint(text, pos, c);
  return isWhitespace(c) ? next - pos : 0;
}

// The text without leading and trailing whitespace (a view into `text`).
std::string_view trimWhitespace(std::string_view text);

// True when the text holds whitespace only (the empty text included).
bool isBlank(std::string_view text);

std::size_t codePointCount(std::string_view text);

// How many UTF-16 code units the code point takes (2 above the Basic Multilingual Plane).
constexpr std::size_t utf16Units(char32_t codePoint) { return codePoint > 0xFFFF ? 2 : 1; }

// The length of the longest prefix of `text` that has at most `maxBytes` bytes and does not end
// inside a code point (it steps back over continuation bytes only, so a valid text stays
// valid).
std::size_t codePointCut(std::string_view text, std::size_t maxBytes);

}  // namespace quillo
