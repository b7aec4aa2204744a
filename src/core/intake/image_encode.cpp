#include "core/intake/image_encode.h"

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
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
               const std::uint8_t* rgba, std::span<const std::uint8_t> icc,
               std::vector<std::uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, appendBytes, flushNothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!icc.empty())
    png_set_iCCP(png, info, "icc", PNG_COMPRESSION_TYPE_BASE, icc.data(),
                 static_cast<png_uint_32>(icc.size()));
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

struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void onJpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

// libjpeg writes into a buffer it grows with malloc; `buffer` is freed by the caller. Rows go
// through `row` (RGB, alpha dropped). As with PNG, the frame holds no object with a
// destructor: the buffers belong to the caller.
bool writeJpeg(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba, int quality,
               std::span<const std::uint8_t> icc, std::uint8_t* row, unsigned char** buffer,
               unsigned long* size) {
  jpeg_compress_struct cinfo;
  JpegErrors errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onJpegError;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // Full-resolution colour: sharp coloured edges (text in screenshots) stay clean.
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  if (!icc.empty())
    jpeg_write_icc_profile(&cinfo, icc.data(), static_cast<unsigned int>(icc.size()));
  const std::size_t stride = std::size_t{width} * 4;
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint8_t* source = rgba + stride * cinfo.next_scanline;
    for (std::uint32_t x = 0; x < width; ++x) {
      row[x * 3] = source[x * 4];
      row[x * 3 + 1] = source[x * 4 + 1];
      row[x * 3 + 2] = source[x * 4 + 2];
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> encodeJpeg(std::uint32_t width, std::uint32_t height,
                                             std::span<const std::uint8_t> rgba, int quality,
                                             std::span<const std::uint8_t> iccProfile) {
  if (width == 0 || height == 0 || rgba.size() != std::size_t{width} * height * 4)
    return fail("jpeg: the pixels do not match the size");
  if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
    return fail("jpeg: the picture is too large for the format");
  std::vector<std::uint8_t> row;
  try {
    row.resize(std::size_t{width} * 3);
  } catch (const std::bad_alloc&) {
    return fail("jpeg: out of memory");
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool written =
      writeJpeg(width, height, rgba.data(), quality, iccProfile, row.data(), &buffer, &size);
  Result<std::vector<std::uint8_t>> out = fail("jpeg: the picture could not be written");
  if (written) {
    try {
      out = std::vector<std::uint8_t>(buffer, buffer + size);
    } catch (const std::bad_alloc&) {
      out = fail("jpeg: out of memory");
    }
  }
  std::free(buffer);
  return out;
}

Result<std::vector<std::uint8_t>> encodePng(std::uint32_t width, std::uint32_t height,
                                            std::span<const std::uint8_t> rgba,
                                            std::span<const std::uint8_t> iccProfile) {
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
  const bool written = writeRows(png, info, width, height, rgba.data(), iccProfile, &out);
  png_destroy_write_struct(&png, &info);
  if (!written) return fail("png: the picture could not be written");
  return out;
}

}  // namespace quillo::intake
