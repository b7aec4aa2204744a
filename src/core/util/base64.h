// File: base64.h — standard base64 (RFC 4648, with padding) for binary values in JSON texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

std::string base64Encode(const std::uint8_t* data, std::size_t size);
inline std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
  return base64Encode(bytes.data(), bytes.size());
}
// Nothing when the text is not valid base64.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace quillo
