/*
 * Cuts a CSS declaration string down to the report's colour variables. filterThemeVars splits the
 * input on ';' and asks isKeptDeclaration about each piece. That check matches a lowercased copy
 * against kReportThemeVariables and then tests the value as hex or rgb()/rgba(). Pieces that pass
 * are joined again with ';' in their original text, so case is ignored only for matching.
 */
#include "core/report/theme_vars.h"

#include <cctype>

#include "core/util/utf8.h"

namespace quillo::report {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The unsigned char cast keeps std::tolower defined for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool isHexColour(std::string_view value) {
  if (value.empty() || value[0] != '#') return false;
  const std::string_view digits = value.substr(1);
  // Digit count must be 3 to 8: '#12' (2) and '#123456789' (9) fail, '#12345678' (8) passes.
  if (digits.size() < 3 || digits.size() > 8) return false;
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// "rgb(" or "rgba(", at least one of digits . , % / or whitespace, then ")" ending the value.
bool isRgbColour(std::string_view value) {
  std::string_view rest;
  if (startsWith(value, "rgba(")) {
    rest = value.substr(5);
  } else if (startsWith(value, "rgb(")) {
    rest = value.substr(4);
  } else {
    return false;
  }
  // rest must hold at least one character before the final ')'; 'rgb()' leaves only ')' and is
  // refused, and any inner '}' or ')' fails the character check below.
  if (rest.size() < 2 || rest.back() != ')') return false;
  rest.remove_suffix(1);
  for (std::size_t pos = 0; pos < rest.size();) {
    char32_t c;
    // Walks by code point, so a multibyte character is judged as one unit and is refused unless
    // isWhitespace accepts it.
    pos = nextCodePoint(rest, pos, c);
    const bool allowed =
        (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '%' || c == '/' || isWhitespace(c);
    if (!allowed) return false;
  }
  return true;
}

bool isKeptDeclaration(std::string_view declaration) {
  const std::string text = lower(declaration);
  const std::string_view view(text);
  for (std::string_view name : kReportThemeVariables) {
    // The ':' must follow the name directly, so '--surface-2:' and '--surface :' do not match
    // --surface.
    if (!startsWith(view, name) || view.size() <= name.size() || view[name.size()] != ':') {
      continue;
    }
    const std::string_view value = view.substr(name.size() + 1);
    // The first matching name decides; the value is not trimmed, so a leading space fails both
    // colour checks.
    return isHexColour(value) || isRgbColour(value);
  }
  return false;
}

}  // namespace

std::string filterThemeVars(std::string_view declarations) {
  std::string kept;
  std::size_t start = 0;
  // Using <= lets the piece after the last ';' be examined; a trailing ';' or an empty input
  // yields an empty piece, which no name matches.
  while (start <= declarations.size()) {
    std::size_t end = declarations.find(';', start);
    if (end == std::string_view::npos) end = declarations.size();
    const std::string_view declaration = declarations.substr(start, end - start);
    if (isKeptDeclaration(declaration)) {
      // The separator goes only between kept pieces, so dropped declarations leave no empty slots.
      if (!kept.empty()) kept += ';';
      kept.append(declaration);
    }
    start = end + 1;
  }
  return kept;
}

}  // namespace quillo::report
