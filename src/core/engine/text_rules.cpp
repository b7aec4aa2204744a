/*
 * Implements the character classes and text transforms declared in text_rules.h: the punctuation
 * test, whitespace and punctuation stripping, full lower-casing and the whitespace label.
 * Stripping walks the text code point by code point through nextCodePoint. Lower-casing takes the
 * cheapest of three paths and falls back to ICU only for non-ASCII text.
 */
#include "core/engine/text_rules.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>

namespace quillo::engine {

bool isPunctuation(char32_t c) {
  if (c < 0x80) {
    // Fast path: ASCII punctuation of category P (the ASCII symbols $+<=>^`|~ are category S).
    switch (c) {
      case '!':
      case '"':
      case '#':
      case '%':
      case '&':
      case '\'':
      case '(':
      case ')':
      case '*':
      case ',':
      case '-':
      case '.':
      case '/':
      case ':':
      case ';':
      case '?':
      case '@':
      case '[':
      case '\\':
      case ']':
      case '_':
      case '{':
      case '}':
        return true;
      default:
        return false;
    }
  }
  // Every code point from 0x80 up is decided by ICU's general-category test.
  return u_ispunct(static_cast<UChar32>(c));
}

namespace {

template <class Drop>
std::string removeIf(std::string_view text, Drop drop) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    const std::size_t next = nextCodePoint(text, pos, c);
    // Appends the original bytes of the code point rather than re-encoding c, so the output is the
    // input minus the dropped code points; reserving the input size suffices because nothing
    // grows.
    if (!drop(c)) out.append(text.substr(pos, next - pos));
    pos = next;
  }
  return out;
}

bool hasNonAsciiOrUpper(std::string_view text) {
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 || (b >= 'A' && b <= 'Z')) return true;
  }
  return false;
}

}  // namespace

std::string removeWhitespace(std::string_view text) { return removeIf(text, isWhitespace); }

std::string removePunctuation(std::string_view text) { return removeIf(text, isPunctuation); }

std::string toLowerFull(std::string_view text) {
  // With no byte at or above 0x80 and no A-Z, lower-casing cannot change the text, so a plain copy
  // is returned.
  if (!hasNonAsciiOrUpper(text)) return std::string(text);
  bool ascii = true;
  for (char ch : text) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  // Pure ASCII with some A-Z is folded byte by byte, e.g. "Ab1" becomes "ab1", with no UTF-16
  // round trip.
  if (ascii) {
    std::string out(text);
    for (char& ch : out) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
  }
  // The root locale gives the default full mapping (final sigma included, no Turkish or
  // Lithuanian tailoring), whatever the process locale is.
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string normalizeForCompare(std::string_view text, const CompareOptions& options) {
  std::string out = options.ignoreSpace ? removeWhitespace(text) : std::string(text);
  // With both options set, " A b" first becomes "Ab" and then "ab".
  if (options.ignoreCase) out = toLowerFull(out);
  return out;
}

std::string describeWhitespace(std::string_view text) {
  if (text.empty()) return "空行";
  if (!isBlank(text)) return std::string(text);
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    // Each space and each tab is one byte, so the byte count is the character count: three spaces
    // give "3 个空格".
    return std::to_string(text.size()) + " 个空格";
  }
  if (text.find_first_not_of('\t') == std::string_view::npos) {
    return std::to_string(text.size()) + " 个制表符";
  }
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    pos = nextCodePoint(text, pos, c);
    char buffer[16];
    // Mixed blank text lists each code point, e.g. a space then a tab gives "U+0020 U+0009"; %04X
    // pads to at least four hex digits, and the 16-byte buffer holds the widest code point.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    if (!out.empty()) out += ' ';
    out += buffer;
  }
  return out;
}

}  // namespace quillo::engine
