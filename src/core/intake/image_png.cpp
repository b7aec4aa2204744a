// PNG through libpng's simplified API, which reports errors as values (no longjmp reaches us).
#include <png.h>

#include <cstring>
#include <new>

#include "core/intake/image_codecs.h"

namespace quillo::intake::codecs {

// Reads the header first, so the size is checked before any pixel memory is allocated. Then it
// decodes into a tightly packed 8-bit RGBA buffer. The image is released on every failure after a
// successful begin_read.
Result<Bitmap> decodePng(std::span<const std::uint8_t> bytes) {
  png_image image;
  // The simplified API needs a zeroed struct with only the version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return fail(std::string("png: ") + image.message);
  }
  if (!sizeAllowed(image.width, image.height)) {
    png_image_free(&image);
    return fail("png: picture too large");
  }
  // The format is set after the header is read, so finish_read converts whatever the file holds to
  // RGBA.
  image.format = PNG_FORMAT_RGBA;
  Bitmap out{image.width, image.height, {}};
  try {
    out.rgba.resize(PNG_IMAGE_SIZE(image));
  } catch (const std::bad_alloc&) {
    png_image_free(&image);
    return fail("png: out of memory");
  }
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    // The message is copied out before png_image_free releases the image.
    std::string reason = std::string("png: ") + image.message;
    png_image_free(&image);
    return fail(reason);
  }
  return out;
}

}  // namespace quillo::intake::codecs
