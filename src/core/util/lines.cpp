#include "core/util/lines.h"

#include <algorithm>
#include <cstring>

namespace quillo {

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  if (text.find('\r') == std::string_view::npos) {
    // Without carriage returns (most files) only LF can end a line: jump from one to the next.
    // memchr is never handed an empty range: an empty view may have no data pointer at all.
    std::size_t begin = 0;
    while (begin < text.size()) {
      const void* hit = std::memchr(text.data() + begin, '\n', text.size() - begin);
      if (hit == nullptr) break;
      const auto end = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
      lines.emplace_back(text.substr(begin, end - begin));
      begin = end + 1;
    }
    lines.emplace_back(text.substr(begin));
    return lines;
  }
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') continue;
    lines.emplace_back(text.substr(begin, i - begin));
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  lines.emplace_back(text.substr(begin));
  return lines;
}

}  // namespace quillo
