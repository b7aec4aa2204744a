/*
 * Converts bytes to and from standard base64: each three bytes become four characters of the
 * alphabet below, and a final one or two bytes are padded with '='. Decoding is strict. It checks
 * the length, the alphabet and the place of padding through a reverse table built at compile time,
 * and returns nothing on the first fault instead of skipping characters.
 */
#include "core/util/base64.h"

#include <array>

namespace quillo {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte maps to −1 except the 64 alphabet characters, which map to their 6-bit values; the
// decoder rejects on −1.
constexpr std::array<int, 256> makeReverse() {
  std::array<int, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kReverse = makeReverse();
}  // namespace

std::string base64Encode(const std::uint8_t* data, std::size_t size) {
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes need (4 + 2) / 3 × 4 = 8.
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  // Runs while a full group remains. With 5 bytes only i = 0 runs, and the two-byte tail follows.
  for (; i + 2 < size; i += 3) {
    const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One leftover byte fills two characters, as "f" gives "Zg==".
  if (i + 1 == size) {
    const std::uint32_t n = data[i] << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == size) {
    const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // '=' is taken only in the third or fourth place of the final group, so "=Zm9" and "Z==="
      // fail here or through the −1 lookup.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pad;
      } else {
        // No data character may follow a '='.
        if (pad > 0) return std::nullopt;
        v[k] = kReverse[static_cast<unsigned char>(c)];
        if (v[k] < 0) return std::nullopt;
      }
    }
    const std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>((n >> 8) & 0xff));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(n & 0xff));
  }
  return out;
}

}  // namespace quillo
