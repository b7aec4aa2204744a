// File: testing_wmf.h — writes small metafiles for the tests: a header (placeable or not) and
// records given as 16-bit words, each record's size filled in.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quillo::slides::testing_wmf {

// 16-bit words, little-endian.
inline std::string words(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
  }
  return out;
}

inline std::string dword(std::uint32_t value) {
  return words({static_cast<int>(value & 0xFFFF), static_cast<int>(value >> 16)});
}

// Bytes padded to an even length (records are whole words).
inline std::string padded(std::string_view bytes) {
  std::string out(bytes);
  if (out.size() % 2 != 0) out += '\0';
  return out;
}

class Metafile {
 public:
  // A record of `function` with `params` (an even number of bytes).
  Metafile& record(int function, std::string_view params) {
    records_ += dword(static_cast<std::uint32_t>(3 + params.size() / 2));
    records_ += words({function});
    records_ += params;
    return *this;
  }
  // Raw bytes appended after the records written so far (for broken files).
  Metafile& raw(std::string_view bytes) {
    records_ += bytes;
    return *this;
  }

  // A font record: height, weight, italic, underline, character set and face name (its bytes).
  Metafile& font(int height, int weight, bool italic, bool underline, int charset,
                 std::string_view face) {
    std::string params = words({height, 0, 0, 0, weight});
    params += static_cast<char>(italic ? 1 : 0);
    params += static_cast<char>(underline ? 1 : 0);
    params += '\0';  // strike-out
    params += static_cast<char>(charset);
    params += std::string(4, '\0');  // precision, clipping, quality, pitch and family
    params += padded(std::string(face) + '\0');
    return record(0x02FB, params);
  }

  // The file: an optional placeable header with `box` (left, top, right, bottom) and units per
  // inch, the standard header naming `objects`, the records and the end record.
  std::string bytes(bool placeable, std::initializer_list<int> box = {0, 0, 1000, 1000},
                    int unitsPerInch = 1000, int objects = 8) const {
    std::string out;
    if (placeable) {
      out += dword(0x9AC6CDD7) + words({0});
      out += words(box);
      out += words({unitsPerInch}) + dword(0) + words({0});
    }
    const std::string body = records_ + dword(3) + words({0});
    out += words({1, 9, 0x0300}) + dword(static_cast<std::uint32_t>(9 + body.size() / 2)) +
           words({objects}) + dword(0) + words({0});
    out += body;
    return out;
  }

 private:
  std::string records_;
};

}  // namespace quillo::slides::testing_wmf
