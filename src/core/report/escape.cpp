/*
 * Escapes report text for HTML and Markdown output. escapeHtml works byte by byte, while
 * escapeMarkdownInline decodes UTF-8 code points so it can fold Unicode whitespace; both share one
 * table of HTML references. markdownBlock escapes nothing and instead picks a fence longer than
 * any backtick run in the text.
 */
#include "core/report/escape.h"

#include <algorithm>

#include "core/util/utf8.h"

namespace quillo::report {

namespace {

// The reference for an HTML-special character, or nullptr for any other.
const char* htmlReference(char32_t c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return nullptr;
  }
}

bool isMarkdownPunctuation(char32_t c) {
  switch (c) {
    case '\\':
    case '`':
    case '*':
    case '_':
    case '[':
    case ']':
    case '~':
    case '|':
    case '#':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The cast keeps bytes above 0x7F positive; they match none of the five ASCII cases, so UTF-8
    // sequences pass unchanged.
    if (const char* ref = htmlReference(static_cast<unsigned char>(c))) {
      out += ref;
    } else {
      out += c;
    }
  }
  return out;
}

std::string escapeMarkdownInline(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inWhitespace = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    char32_t c;
    pos = nextCodePoint(text, pos, c);
    if (isWhitespace(c)) {
      if (!inWhitespace) out += ' ';
      inWhitespace = true;
      continue;
    }
    inWhitespace = false;
    if (const char* ref = htmlReference(c)) {
      out += ref;
    } else if (isMarkdownPunctuation(c)) {
      out += '\\';
      // Every punctuation case is ASCII, so the code point fits in one byte.
      out += static_cast<char>(c);
    } else {
      // Copies the original bytes of the code point rather than re-encoding it.
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

std::string markdownBlock(std::string_view text) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  // For example "```js" has a run of 3, giving a four-backtick fence, and text with no backticks
  // still gets three.
  const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
  std::string out;
  out.reserve(text.size() + 2 * fence.size() + 2);
  out += fence;
  out += '\n';
  out += text;
  out += '\n';
  out += fence;
  return out;
}

}  // namespace quillo::report
