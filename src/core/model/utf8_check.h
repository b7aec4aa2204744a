// File: utf8_check.h
//
// Whether a byte string is well-formed UTF-8. Hosts are checked after percent-decoding, the
// HTTP client's output before it is answered as text, and keys read from the keyring.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/util/utf8.h"

namespace quillo::model {

// The decoder answers U+FFFD and one byte for every ill-formed sequence; an encoded U+FFFD
// takes three bytes.
inline bool wellFormedUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = 0;
    const std::size_t next = nextCodePoint(text, pos, c);
    if (c == kReplacementCharacter && next == pos + 1) return false;
    pos = next;
  }
  return true;
}

}  // namespace quillo::model
