// JPEG through libjpeg(-turbo). libjpeg reports fatal errors by calling back into us; we
// longjmp out of the library to the one setjmp in `decodeInto`, whose frame holds no C++
// objects (the pixel buffer belongs to the caller), so no destructor is ever skipped.
// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstring>
#include <new>

#include "core/intake/image_codecs.h"

namespace quillo::intake::codecs {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->message);
  std::longjmp(manager->jump, 1);
}

// Corrupt-data warnings (a truncated scan, say) are tolerated, as a browser shows such a
// picture with its missing part filled; only fatal errors fail the decode.
void onMessage(j_common_ptr, int) {}

std::uint16_t read16(const std::uint8_t* p, bool little) {
  return little ? static_cast<std::uint16_t>(p[0] | (p[1] << 8))
                : static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
std::uint32_t read32(const std::uint8_t* p, bool little) {
  return little ? static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24))
                : static_cast<std::uint32_t>((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
}

// The EXIF Orientation tag (1–8) of an APP1 segment; 1 when there is none or it is damaged.
int exifOrientation(const std::uint8_t* data, std::size_t size) {
  if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
  const std::uint8_t* tiff = data + 6;
  const std::size_t length = size - 6;
  bool little;
  if (std::memcmp(tiff, "II", 2) == 0) {
    little = true;
  } else if (std::memcmp(tiff, "MM", 2) == 0) {
    little = false;
  } else {
    return 1;
  }
  const std::uint32_t ifd = read32(tiff + 4, little);
  if (ifd > length || length - ifd < 2) return 1;
  const std::uint16_t entries = read16(tiff + ifd, little);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint64_t at = ifd + 2 + std::uint64_t{12} * i;
    if (at + 12 > length) return 1;
    if (read16(tiff + at, little) != 0x0112) continue;
    const int value = read16(tiff + at + 8, little);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

// Room for "jpeg: " and the longest message libjpeg formats.
constexpr std::size_t kReasonSize = JMSG_LENGTH_MAX + 8;

struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int orientation = 1;
};

// Fills `pixels` with RGBA rows; answers false with `reason` set on any failure.
bool decodeInto(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& pixels,
                std::vector<std::uint8_t>& row, Decoded& info, char (&reason)[kReasonSize]) {
  jpeg_decompress_struct cinfo;
  ErrorManager errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onError;
  errors.base.emit_message = onMessage;
  errors.message[0] = '\0';
  if (setjmp(errors.jump)) {
    std::snprintf(reason, kReasonSize, "jpeg: %s", errors.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  if (!sizeAllowed(cinfo.image_width, cinfo.image_height)) {
    std::snprintf(reason, kReasonSize, "jpeg: picture too large");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  for (auto* marker = cinfo.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1) {
      info.orientation = exifOrientation(marker->data, marker->data_length);
      break;
    }
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  info.width = cinfo.output_width;
  info.height = cinfo.output_height;
  try {
    pixels.resize(std::size_t{info.width} * info.height * 4);
    row.resize(std::size_t{info.width} * 4);
  } catch (const std::bad_alloc&) {
    std::snprintf(reason, kReasonSize, "jpeg: out of memory");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Adobe writes CMYK inverted (0 = full ink); others store it plainly.
  const bool inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    std::uint8_t* target = pixels.data() + std::size_t{cinfo.output_scanline} * info.width * 4;
    JSAMPROW rows[1] = {cmyk ? row.data() : target};
    jpeg_read_scanlines(&cinfo, rows, 1);
    if (!cmyk) continue;
    for (std::uint32_t x = 0; x < info.width; ++x) {
      const std::uint8_t* s = row.data() + x * 4;
      const int k = inverted ? s[3] : 255 - s[3];
      for (int c = 0; c < 3; ++c) {
        const int ink = inverted ? s[c] : 255 - s[c];
        target[x * 4 + c] = static_cast<std::uint8_t>(ink * k / 255);
      }
      target[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Turns the stored picture the way its EXIF orientation says it is meant to be seen.
Bitmap orient(Bitmap in, int orientation) {
  if (orientation == 1) return in;
  const std::uint32_t w = in.width, h = in.height;
  const bool swap = orientation >= 5;
  Bitmap out{swap ? h : w, swap ? w : h, std::vector<std::uint8_t>(in.rgba.size())};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t dx = x, dy = y;
      switch (orientation) {
        case 2:
          dx = w - 1 - x;
          break;
        case 3:
          dx = w - 1 - x;
          dy = h - 1 - y;
          break;
        case 4:
          dy = h - 1 - y;
          break;
        case 5:
          dx = y;
          dy = x;
          break;
        case 6:
          dx = h - 1 - y;
          dy = x;
          break;
        case 7:
          dx = h - 1 - y;
          dy = w - 1 - x;
          break;
        case 8:
          dx = y;
          dy = w - 1 - x;
          break;
        default:
          break;
      }
      std::memcpy(&out.rgba[(std::size_t{dy} * out.width + dx) * 4],
                  &in.rgba[(std::size_t{y} * w + x) * 4], 4);
    }
  }
  return out;
}

}  // namespace

Result<Bitmap> decodeJpeg(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> row;
  Decoded info;
  char reason[kReasonSize] = {};
  if (!decodeInto(bytes, pixels, row, info, reason)) return fail(reason);
  return orient(Bitmap{info.width, info.height, std::move(pixels)}, info.orientation);
}

}  // namespace quillo::intake::codecs
