#include "core/util/json_write.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace quillo {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;

// True when one of the eight bytes (all ASCII) is below 0x20, a quote or a backslash.
bool mayNeedEscape(std::uint64_t word) {
  const std::uint64_t below20 = (word - 0x20 * kOnes) & ~word & kHigh;
  const std::uint64_t quote = word ^ ('"' * kOnes);
  const std::uint64_t slash = word ^ ('\\' * kOnes);
  return (below20 | ((quote - kOnes) & ~quote & kHigh) | ((slash - kOnes) & ~slash & kHigh)) != 0;
}

// Length of the well-formed UTF-8 sequence starting at `p[i]` (a byte >= 0x80), or 0.
std::size_t sequenceLength(const unsigned char* p, std::size_t i, std::size_t size) {
  const unsigned char b = p[i];
  std::size_t length;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + length > size || p[i + 1] < lo || p[i + 1] > hi) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((p[i + k] & 0xC0) != 0x80) return 0;
  }
  return length;
}

void appendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(escaped, sizeof escaped);
    }
  }
}

}  // namespace

void reserveJson(std::string& out, std::size_t bytes) {
  const std::size_t wanted = out.size() + bytes;
  if (wanted > out.capacity()) out.reserve(std::max(wanted, out.capacity() + out.capacity() / 2));
}

void appendJsonString(std::string& out, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::size_t mark = out.size();
  reserveJson(out, size + 2);
  out.push_back('"');
  std::size_t copied = 0;  // bytes of `text` already in `out`
  std::size_t i = 0;
  while (i < size) {
    // Plain ASCII runs are copied as they are, eight bytes looked at at once.
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & kHigh) != 0 || mayNeedEscape(word)) break;
      i += 8;
    }
    if (i >= size) break;
    const unsigned char c = p[i];
    if (c >= 0x80) {
      const std::size_t length = sequenceLength(p, i, size);
      if (length == 0) {
        // Malformed text is rare: let the library write the whole string its own way.
        out.resize(mark);
        appendJson(out, Json(std::string(text)));
        return;
      }
      i += length;
    } else if (c < 0x20 || c == '"' || c == '\\') {
      out.append(text.data() + copied, i - copied);
      appendEscape(out, c);
      copied = ++i;
    } else {
      ++i;
    }
  }
  out.append(text.data() + copied, size - copied);
  out.push_back('"');
}

void appendJson(std::string& out, const Json& value) {
  nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(out), ' ',
                                                Json::error_handler_t::replace);
  serializer.dump(value, false, false, 0);
}

void appendJsonNumber(std::string& out, std::size_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void appendJsonIndex(std::string& out, const std::optional<std::size_t>& value) {
  if (value) {
    appendJsonNumber(out, *value);
  } else {
    out += "null";
  }
}

void appendJsonStrings(std::string& out, std::span<const std::string> items) {
  std::size_t bytes = 2;
  for (const auto& item : items) bytes += item.size() + 3;
  // Room for escapes too (a tab is two bytes written): a text a little over its reserve would
  // otherwise be copied whole into a buffer half as big again, every page of it a fresh fault.
  // Pages of the reserve that are never written cost nothing.
  reserveJson(out, bytes + bytes / 8);
  out.push_back('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(',');
    appendJsonString(out, items[i]);
  }
  out.push_back(']');
}

}  // namespace quillo
