#include "core/intake/image_encode.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <new>

namespace quillo::intake {

namespace {

// Huffman coding alone, after the left-neighbour filter: a difference picture of a photo is
// mostly the faded photo, which deflate's string matching hardly shrinks while costing several
// times the time; the bytes only travel within the process.
constexpr int kCompressionLevel = 1;

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

void flushNothing(png_structp) {}

// libpng reports errors by longjmp to here; no object with a destructor lives in this frame
// (the output vector belongs to the caller), so jumping over the C frames between is sound.
bool writeRows(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height,
               const std::uint8_t* rgba, std::vector<std::uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, appendBytes, flushNothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kCompressionLevel);
  png_set_compression_strategy(png, Z_HUFFMAN_ONLY);
  // The left neighbour's difference is cheap to compute and helps smooth areas the most.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  const std::size_t stride = std::size_t{width} * 4;
  for (std::uint32_t y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgba + stride * y));  // libpng does not write it
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> encodePng(std::uint32_t width, std::uint32_t height,
                                            std::span<const std::uint8_t> rgba) {
  if (width == 0 || height == 0 || rgba.size() != std::size_t{width} * height * 4)
    return fail("png: the pixels do not match the size");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return fail("png: out of memory");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return fail("png: out of memory");
  }
  std::vector<std::uint8_t> out;
  try {
    out.reserve(rgba.size() / 2);
  } catch (const std::bad_alloc&) {
    png_destroy_write_struct(&png, &info);
    return fail("png: out of memory");
  }
  const bool written = writeRows(png, info, width, height, rgba.data(), &out);
  png_destroy_write_struct(&png, &info);
  if (!written) return fail("png: the picture could not be written");
  return out;
}

}  // namespace quillo::intake
