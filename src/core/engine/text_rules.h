// File: text_rules.h
//
// The text conventions every comparison shares. Texts are UTF-8; a character is a code point.
// - Whitespace is the fixed set of core/util/utf8.h (decoding, trimming and counting live there
//   too, shared with the other modules).
// - Punctuation is Unicode general category P (symbols such as «+» or «¥» are not).
// - Lower-casing is the Unicode default full mapping, never locale-tailored.
// Invalid UTF-8 bytes are treated as one character each (U+FFFD for classification) so that no
// input can make these functions fail or loop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/util/utf8.h"

namespace quillo::engine {

// Comparison options chosen by the user.
struct CompareOptions {
  bool ignoreSpace = false;
  bool ignoreCase = false;
  bool any() const { return ignoreSpace || ignoreCase; }
};

bool isPunctuation(char32_t c);

std::string removeWhitespace(std::string_view text);
std::string removePunctuation(std::string_view text);
std::string toLowerFull(std::string_view text);

// Drops all whitespace under ignoreSpace, then lower-cases under ignoreCase.
std::string normalizeForCompare(std::string_view text, const CompareOptions& options);

// Display label for a change that may consist of whitespace only: "空行" for the empty text,
// "{n} 个空格"/"{n} 个制表符" for runs of spaces or tabs, code points as "U+XXXX" otherwise.
std::string describeWhitespace(std::string_view text);

}  // namespace quillo::engine
