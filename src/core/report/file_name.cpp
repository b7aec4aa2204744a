/*
 * Builds a report's default file name from its title, replacing forbidden characters and stopping
 * at the UTF-16 length limit; reportFileName then adds the format extension.
 */
#include "core/report/file_name.h"

#include "core/util/utf8.h"

namespace quillo::report {

namespace {

bool isForbidden(char32_t c) {
  switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      // Covers C0 controls, tab and line feed included; DEL (0x7F) is not below 0x20 and passes.
      return c < 0x20;
  }
}

}  // namespace

std::string reportFileStem(std::string_view title) {
  std::string stem;
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < title.size();) {
    const std::size_t start = pos;
    char32_t c;
    pos = nextCodePoint(title, pos, c);
    units += utf16Units(c);
    // Units are counted before the check, so a two-unit character after 89 units reaches 91 and
    // ends the stem without it.
    if (units > kFileNameMaxUnits) break;
    if (isForbidden(c)) {
      stem += '_';
    } else if (c == 0xFFFD) {
      appendUtf8(stem, c);  // keeps a malformed byte from reaching the file system
    } else {
      stem.append(title.substr(start, pos - start));
    }
  }
  return stem;
}

std::string reportFileName(std::string_view title, std::string_view format) {
  std::string name = reportFileStem(title);
  name += '.';
  name.append(format);
  return name;
}

}  // namespace quillo::report
