#include "core/files/name_fit.h"

namespace quillo::files {

namespace {

// Moves `end` back to the start of the code point it falls into (continuation bytes are
// 10xxxxxx), so a cut never splits a character.
std::size_t codePointBoundary(std::string_view text, std::size_t end) {
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U)
    --end;
  return end;
}

}  // namespace

std::string fitNameToBytes(std::string_view name, std::size_t maxBytes) {
  if (name.size() <= maxBytes) return std::string(name);
  const std::size_t dot = name.rfind('.');
  const bool hasExtension =
      dot != std::string_view::npos && dot > 0 && name.size() - dot < maxBytes;
  const std::string_view extension = hasExtension ? name.substr(dot) : std::string_view();
  const std::string_view stem = hasExtension ? name.substr(0, dot) : name;
  const std::size_t stemBytes = codePointBoundary(stem, maxBytes - extension.size());
  std::string fitted(stem.substr(0, stemBytes));
  fitted += extension;
  return fitted;
}

}  // namespace quillo::files
