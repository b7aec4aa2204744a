// libFuzzer target for the metafile converter: outside bytes through the headers, the record
// walk, the object table, saved states and text decoding. Every document it answers must be
// well-formed XML. Built and run by the normal build and tests (cmake/FuzzTargets.cmake; seeds
// in tests/fuzz/wmf).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>
#include <string_view>

#include "core/slides/wmf_to_svg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto svg = quillo::slides::wmfToSvg(bytes);
  if (!svg) return 0;
  pugi::xml_document document;
  if (!document.load_buffer(svg->data(), svg->size())) std::abort();
  return 0;
}
