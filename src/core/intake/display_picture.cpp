#include "core/intake/display_picture.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

#include "core/intake/image_encode.h"

namespace quillo::intake {
namespace {

// Far above any real profile (they are kilobytes, a few hundred at most); a file claiming more
// is damaged or hostile, and its profile is not used.
constexpr std::size_t kMaxProfileBytes = 4u << 20;

// Quality of the copy of an opaque picture: at display size it cannot be told from the file.
constexpr int kDisplayJpegQuality = 92;

std::uint32_t readBig32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
std::uint32_t readLittle32(const std::uint8_t* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// APP2 segments "ICC_PROFILE\0" <sequence number> <count> <data>, before the first scan; the
// profile is their data in sequence order, and only a complete set counts.
std::vector<std::uint8_t> jpegProfile(std::span<const std::uint8_t> file) {
  static constexpr char kTag[] = "ICC_PROFILE";  // with its terminating zero: 12 bytes
  std::map<int, std::span<const std::uint8_t>> chunks;
  int count = 0;
  std::size_t at = 2;
  if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return {};
  while (at + 4 <= file.size()) {
    if (file[at] != 0xFF) return {};
    const std::uint8_t marker = file[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;  // the scan, or the end
    const std::size_t length = (std::size_t{file[at + 2]} << 8) | file[at + 3];
    if (length < 2 || at + 2 + length > file.size()) return {};
    const auto body = file.subspan(at + 4, length - 2);
    if (marker == 0xE2 && body.size() > 14 && std::memcmp(body.data(), kTag, sizeof kTag) == 0) {
      const int sequence = body[12];
      const int total = body[13];
      if (sequence == 0 || total == 0 || sequence > total || (count != 0 && total != count))
        return {};
      count = total;
      chunks[sequence] = body.subspan(14);
    }
    at += 2 + length;
  }
  if (count == 0 || static_cast<int>(chunks.size()) != count) return {};
  std::vector<std::uint8_t> profile;
  for (const auto& [sequence, chunk] : chunks) {
    if (profile.size() + chunk.size() > kMaxProfileBytes) return {};
    profile.insert(profile.end(), chunk.begin(), chunk.end());
  }
  return profile;
}

// The iCCP chunk (before the image data): a name, a zero, the compression method (0) and the
// profile as a zlib stream.
std::vector<std::uint8_t> pngProfile(std::span<const std::uint8_t> file) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return {};
  std::size_t at = 8;
  while (at + 12 <= file.size()) {
    const std::size_t length = readBig32(file.data() + at);
    if (length > file.size() - at - 12) return {};
    const auto type = file.subspan(at + 4, 4);
    const auto body = file.subspan(at + 8, length);
    if (std::memcmp(type.data(), "IDAT", 4) == 0 || std::memcmp(type.data(), "IEND", 4) == 0)
      return {};
    if (std::memcmp(type.data(), "iCCP", 4) == 0) {
      const auto* nameEnd = static_cast<const std::uint8_t*>(
          std::memchr(body.data(), 0, std::min<std::size_t>(body.size(), 80)));
      if (nameEnd == nullptr) return {};
      const std::size_t streamAt = static_cast<std::size_t>(nameEnd - body.data()) + 2;
      if (streamAt > body.size() || body[streamAt - 1] != 0) return {};
      z_stream stream{};
      if (inflateInit(&stream) != Z_OK) return {};
      std::vector<std::uint8_t> profile;
      stream.next_in = const_cast<Bytef*>(body.data() + streamAt);  // zlib does not write it
      stream.avail_in = static_cast<uInt>(body.size() - streamAt);
      int status = Z_OK;
      try {
        std::uint8_t chunk[16384];
        while (status == Z_OK) {
          stream.next_out = chunk;
          stream.avail_out = sizeof chunk;
          status = inflate(&stream, Z_NO_FLUSH);
          const std::size_t made = sizeof chunk - stream.avail_out;
          if (profile.size() + made > kMaxProfileBytes)
            status = Z_MEM_ERROR;
          else
            profile.insert(profile.end(), chunk, chunk + made);
          if (status == Z_OK && made == 0 && stream.avail_in == 0) status = Z_DATA_ERROR;
        }
      } catch (const std::bad_alloc&) {
        status = Z_MEM_ERROR;
      }
      inflateEnd(&stream);
      return status == Z_STREAM_END ? profile : std::vector<std::uint8_t>{};
    }
    at += 12 + length;
  }
  return {};
}

// RIFF chunks after "WEBP": the extended format keeps the profile in an "ICCP" chunk.
std::vector<std::uint8_t> webpProfile(std::span<const std::uint8_t> file) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WEBP", 4) != 0)
    return {};
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    const std::size_t length = readLittle32(file.data() + at + 4);
    if (length > file.size() - at - 8) return {};
    if (std::memcmp(file.data() + at, "ICCP", 4) == 0) {
      if (length > kMaxProfileBytes) return {};
      const auto* body = file.data() + at + 8;
      return {body, body + length};
    }
    at += 8 + length + (length & 1);
  }
  return {};
}

// Which source pixels cover each target pixel along one axis, and how much of each.
struct Taps {
  std::vector<std::uint32_t> first;  // per target pixel, its first source pixel
  std::vector<std::uint32_t> count;  // per target pixel, how many source pixels
  std::vector<float> weights;        // all weights, target by target; each target's sum to 1
  std::vector<std::size_t> offset;   // per target pixel, where its weights start
};

Taps tapsFor(std::uint32_t source, std::uint32_t target) {
  Taps taps;
  taps.first.resize(target);
  taps.count.resize(target);
  taps.offset.resize(target);
  const double scale = static_cast<double>(source) / target;
  for (std::uint32_t i = 0; i < target; ++i) {
    const double start = i * scale;
    const double end = std::min<double>(source, (i + 1) * scale);
    const auto first = static_cast<std::uint32_t>(start);
    const auto last = std::min<std::uint32_t>(source, static_cast<std::uint32_t>(std::ceil(end)));
    taps.first[i] = first;
    taps.count[i] = last - first;
    taps.offset[i] = taps.weights.size();
    for (std::uint32_t s = first; s < last; ++s) {
      const double covered = std::min<double>(end, s + 1.0) - std::max<double>(start, s);
      taps.weights.push_back(static_cast<float>(covered / (end - start)));
    }
  }
  return taps;
}

bool opaque(const Bitmap& picture) {
  const std::uint8_t* p = picture.rgba.data();
  const std::size_t n = picture.rgba.size();
  std::uint8_t all = 255;
  for (std::size_t i = 3; i < n; i += 4) all &= p[i];
  return all == 255;
}

}  // namespace

std::vector<std::uint8_t> colourProfile(std::span<const std::uint8_t> file, std::string_view mime) {
  if (mime == "image/jpeg") return jpegProfile(file);
  if (mime == "image/png") return pngProfile(file);
  if (mime == "image/webp") return webpProfile(file);
  return {};
}

Bitmap scaleDown(const Bitmap& picture, std::uint32_t width, std::uint32_t height) {
  width = std::clamp<std::uint32_t>(width, 1, picture.width);
  height = std::clamp<std::uint32_t>(height, 1, picture.height);
  const Taps across = tapsFor(picture.width, width);
  const Taps down = tapsFor(picture.height, height);
  const bool solid = opaque(picture);
  const std::size_t sourceStride = std::size_t{picture.width} * 4;
  Bitmap out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  // One target row at a time: the source rows under it summed into `row` (colours weighted
  // by opacity unless every pixel is opaque), then the columns of `row` summed per pixel.
  std::vector<float> row(sourceStride);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0.0f);
    for (std::uint32_t k = 0; k < down.count[y]; ++k) {
      const float weight = down.weights[down.offset[y] + k];
      const std::uint8_t* source = picture.rgba.data() + sourceStride * (down.first[y] + k);
      if (solid) {
        for (std::size_t i = 0; i < sourceStride; ++i) row[i] += weight * source[i];
      } else {
        for (std::size_t i = 0; i < sourceStride; i += 4) {
          const float alpha = weight * source[i + 3];
          row[i] += alpha * source[i];
          row[i + 1] += alpha * source[i + 1];
          row[i + 2] += alpha * source[i + 2];
          row[i + 3] += alpha;
        }
      }
    }
    std::uint8_t* target = out.rgba.data() + std::size_t{width} * 4 * y;
    for (std::uint32_t x = 0; x < width; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (std::uint32_t k = 0; k < across.count[x]; ++k) {
        const float weight = across.weights[across.offset[x] + k];
        const float* p = row.data() + std::size_t{across.first[x] + k} * 4;
        for (int c = 0; c < 4; ++c) sum[c] += weight * p[c];
      }
      if (!solid) {
        // Summed colours carry the opacity as a factor (0–255 each): divide it out.
        const float alpha = sum[3];
        for (int c = 0; c < 3; ++c) sum[c] = alpha > 0 ? sum[c] / alpha : 0.0f;
      }
      for (int c = 0; c < 4; ++c)
        target[x * 4 + c] = static_cast<std::uint8_t>(std::clamp(sum[c] + 0.5f, 0.0f, 255.0f));
    }
  }
  return out;
}

std::optional<DisplayPicture> displayPicture(const Bitmap& picture,
                                             std::span<const std::uint8_t> file,
                                             std::string_view mime) {
  if (mime == "image/svg+xml") return std::nullopt;
  const std::uint32_t longest = std::max(picture.width, picture.height);
  if (longest <= kDisplayEdge ||
      picture.rgba.size() != std::size_t{picture.width} * picture.height * 4)
    return std::nullopt;
  const double scale = static_cast<double>(kDisplayEdge) / longest;
  const auto width =
      std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(picture.width * scale)));
  const auto height =
      std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(picture.height * scale)));
  try {
    const Bitmap small = scaleDown(picture, width, height);
    const auto profile = colourProfile(file, mime);
    const bool solid = opaque(small);
    auto bytes = solid ? encodeJpeg(width, height, small.rgba, kDisplayJpegQuality, profile)
                       : encodePng(width, height, small.rgba, profile);
    if (!bytes) return std::nullopt;
    return DisplayPicture{width, height, std::move(*bytes), solid ? "image/jpeg" : "image/png"};
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace quillo::intake
