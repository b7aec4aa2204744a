// libFuzzer target for the intake parsers that take outside bytes: strict text decoding and
// line splitting, the DOCX body converter with its ZIP layer, and the picture decoders. Built
// and run by the normal build and tests (cmake/FuzzTargets.cmake; seeds in tests/fuzz/intake).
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
      if (auto text = quillo::intake::decodeTextFile(input, "f")) (void)quillo::splitLines(*text);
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
