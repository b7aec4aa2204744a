#include "core/folders/relative_path.h"

#include <algorithm>
#include <cstdint>

namespace quillo::folders {

namespace {

// Components never contain "/" or NUL, so comparing whole strings with "/" ranked below every
// other byte gives exactly the component-wise order: at the first differing byte either both
// are inside the same component, or one path's component has ended ("/") while the other's
// goes on, and a shorter component sorts first.
unsigned rank(char c) {
  return c == '/' ? 0u : static_cast<unsigned>(static_cast<unsigned char>(c)) + 1u;
}

}  // namespace

bool ComponentLess::operator()(std::string_view a, std::string_view b) const {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return rank(a[i]) < rank(b[i]);
  }
  return a.size() < b.size();
}

bool isValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const std::uint8_t lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    std::size_t length = 0;
    // The allowed range of the second byte narrows for the leads whose other values would be
    // overlong forms, surrogates (U+D800–U+DFFF) or above U+10FFFF.
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) < length) return false;
    if (p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i < length; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    }
    p += length;
  }
  return true;
}

}  // namespace quillo::folders
