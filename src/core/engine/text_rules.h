// File: text_rules.h
//
// The text conventions every comparison shares. Texts are UTF-8; a character is a code point.
// - Whitespace is a fixed set (tab..carriage return, space, no-break space, the Ogham space,
//   U+2000–U+200A, the line and paragraph separators, narrow and medium math spaces, the
//   ideographic space and the byte-order mark). U+0085 is deliberately not whitespace.
// - Punctuation is Unicode general category P (symbols such as «+» or «¥» are not).
// - Lower-casing is the Unicode default full mapping, never locale-tailored.
// Invalid UTF-8 bytes are treated as one character each (U+FFFD for classification) so that no
// input can make these functions fail or loop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillo::engine {

// Comparison options chosen by the user.
struct CompareOptions {
  bool ignoreSpace = false;
  bool ignoreCase = false;
  bool any() const { return ignoreSpace || ignoreCase; }
};

// Decodes the code point starting at `pos` and returns the position just past it.
std::size_t nextCodePoint(std::string_view text, std::size_t pos, char32_t& out);

bool isWhitespace(char32_t c);
bool isPunctuation(char32_t c);

std::string_view trimWhitespace(std::string_view text);
bool isBlank(std::string_view text);
std::size_t codePointCount(std::string_view text);

std::string removeWhitespace(std::string_view text);
std::string removePunctuation(std::string_view text);
std::string toLowerFull(std::string_view text);

// Drops all whitespace under ignoreSpace, then lower-cases under ignoreCase.
std::string normalizeForCompare(std::string_view text, const CompareOptions& options);

// Display label for a change that may consist of whitespace only: "空行" for the empty text,
// "{n} 个空格"/"{n} 个制表符" for runs of spaces or tabs, code points as "U+XXXX" otherwise.
std::string describeWhitespace(std::string_view text);

}  // namespace quillo::engine
