#include "core/intake/image_decode.h"

#include <new>

#include "core/intake/families.h"
#include "core/intake/image_codecs.h"
#include "core/util/base64.h"

namespace quillo::intake {

Result<Bitmap> decodeImage(std::span<const std::uint8_t> bytes, std::string_view mime) {
  const auto sniffed = sniffFileType(bytes);
  const std::string_view type = sniffed ? std::string_view(*sniffed) : mime;
  // A picture within the size limit may still not fit in the memory left; that is a picture
  // we cannot decode, not a fault.
  try {
    if (type == "image/png") return codecs::decodePng(bytes);
    if (type == "image/jpeg") return codecs::decodeJpeg(bytes);
    if (type == "image/gif") return codecs::decodeGif(bytes);
    if (type == "image/webp") return codecs::decodeWebp(bytes);
    if (type == "image/svg+xml") return codecs::decodeSvg(bytes);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
  return fail("unsupported picture format");
}

std::string imageDataUrl(std::span<const std::uint8_t> bytes, std::string_view mime) {
  return "data:" + std::string(mime) + ";base64," + base64Encode(bytes.data(), bytes.size());
}

}  // namespace quillo::intake
