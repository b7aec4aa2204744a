// libFuzzer target for the intake parsers that take outside bytes: strict text decoding and
// line splitting, the DOCX body converter with its ZIP layer, and the picture decoders. Not
// part of the default build; built by hand with clang, for example:
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I src \
//     $(ls src/core/intake/*.cpp src/core/files/*.cpp src/core/util/*.cpp | grep -v _test) \
//     -o intake_fuzz $(pkg-config --cflags --libs libzip pugixml libpng libjpeg libwebp \
//     libwebpdemux librsvg-2.0 cairo icu-uc icu-i18n) -lgif
//
// The first byte picks the parser, so one seed corpus (a few .docx, text and picture files,
// each behind its selector byte) exercises all of them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/intake/image_decode.h"
#include "core/intake/text_decode.h"
#include "core/intake/word_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      if (auto text = quillo::intake::decodeTextFile(input, "f"))
        (void)quillo::intake::splitLines(*text);
      break;
    case 1:
      (void)quillo::intake::readWordBody(input, "f.docx");
      break;
    case 2:
      (void)quillo::intake::decodeImage(input, "image/svg+xml");
      break;
    default:
      (void)quillo::intake::decodeImage(input, "");
      break;
  }
  return 0;
}
