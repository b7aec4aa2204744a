#include "core/engine/text_rules.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>

namespace quillo::engine {

std::size_t nextCodePoint(std::string_view text, std::size_t pos, char32_t& out) {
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
    out = 0xFFFD;
    return pos + 1;
  }
  if (pos + static_cast<std::size_t>(extra) >= text.size()) {
    out = 0xFFFD;
    return pos + 1;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      out = 0xFFFD;
      return pos + 1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    out = 0xFFFD;
    return pos + 1;
  }
  out = cp;
  return pos + 1 + extra;
}

bool isWhitespace(char32_t c) {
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
  return u_ispunct(static_cast<UChar32>(c));
}

std::string_view trimWhitespace(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    char32_t c;
    const std::size_t next = nextCodePoint(text, start, c);
    if (!isWhitespace(c)) break;
    start = next;
  }
  // Scan forward remembering the end of the last non-whitespace character: UTF-8 cannot be
  // decoded backwards safely when it may be invalid.
  std::size_t end = start;
  for (std::size_t pos = start; pos < text.size();) {
    char32_t c;
    const std::size_t next = nextCodePoint(text, pos, c);
    if (!isWhitespace(c)) end = next;
    pos = next;
  }
  return text.substr(start, end - start);
}

bool isBlank(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    pos = nextCodePoint(text, pos, c);
    if (!isWhitespace(c)) return false;
  }
  return true;
}

std::size_t codePointCount(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) {
    char32_t c;
    pos = nextCodePoint(text, pos, c);
  }
  return n;
}

namespace {

template <class Drop>
std::string removeIf(std::string_view text, Drop drop) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    const std::size_t next = nextCodePoint(text, pos, c);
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
  if (!hasNonAsciiOrUpper(text)) return std::string(text);
  bool ascii = true;
  for (char ch : text) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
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
  if (options.ignoreCase) out = toLowerFull(out);
  return out;
}

std::string describeWhitespace(std::string_view text) {
  if (text.empty()) return "空行";
  if (!isBlank(text)) return std::string(text);
  if (text.find_first_not_of(' ') == std::string_view::npos) {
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
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    if (!out.empty()) out += ' ';
    out += buffer;
  }
  return out;
}

}  // namespace quillo::engine
