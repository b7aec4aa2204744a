// File: utf8.h
//
// The few code-point operations the report needs on UTF-8 text: stepping through code points,
// writing one back, the whitespace set shared by every comparison, and UTF-16 lengths (file
// names are cut in UTF-16 code units). Malformed bytes decode as U+FFFD, one per bad byte, so
// no input can stop a walk or make it read past the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillo::report {

// Decodes the code point starting at `pos` and advances `pos` past it (at least one byte).
char32_t nextCodePoint(std::string_view text, std::size_t& pos);

void appendUtf8(std::string& out, char32_t codePoint);

// U+0009–U+000D, U+0020, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000, U+FEFF. U+0085 is deliberately not whitespace.
bool isWhitespace(char32_t codePoint);

// How many UTF-16 code units the code point takes (2 above the Basic Multilingual Plane).
inline std::size_t utf16Units(char32_t codePoint) { return codePoint > 0xFFFF ? 2 : 1; }

}  // namespace quillo::report
