/*
 * Implements the out-of-line UTF-8 helpers: encoding one code point, then trimming, blank-testing,
 * counting and cutting texts. Each walk goes forward with nextCodePoint, so an invalid byte counts
 * as one U+FFFD character and every loop advances.
 */
#include "core/util/utf8.h"

namespace quillo {

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Two bytes: the lead 110xxxxx carries bits 6–10 and the continuation 10xxxxxx bits 0–5; e.g.
    // U+00A0 becomes C2 A0.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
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
    // end moves only past non-whitespace, so trailing whitespace is excluded, and a bad byte
    // counts as non-whitespace.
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
  // n counts decode steps, so each invalid byte counts as one code point.
  for (std::size_t pos = 0; pos < text.size(); ++n) {
    char32_t c;
    pos = nextCodePoint(text, pos, c);
  }
  return n;
}

std::size_t codePointCut(std::string_view text, std::size_t maxBytes) {
  if (maxBytes >= text.size()) return text.size();
  // Starts at the byte at maxBytes, the first one excluded, and steps back while it is a
  // continuation byte; e.g. maxBytes 3 in "ab中" lands on the lead of 中 and gives 2.
  std::size_t end = maxBytes;
  while (end > 0 && isContinuationByte(text[end])) --end;
  return end;
}

}  // namespace quillo
