// libFuzzer target for the deck reader: outside bytes through the ZIP package, the
// presentation part, the slide list, slide parts, their relationships, diagram data parts and
// the picture hashing. Built and run by the normal build and tests (cmake/FuzzTargets.cmake;
// seeds in tests/fuzz/slides). Small limits keep every input quick; every record read must
// have a title only from its own lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/slides/read_slides.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const quillo::ooxml::ZipLimits limits{
      .maxEntries = 500, .maxEntryBytes = 4u << 20, .maxTotalBytes = 16u << 20};
  auto slides = quillo::slides::readDeck(std::span<const std::uint8_t>(data, size), limits);
  if (!slides) return 0;
  for (const auto& slide : *slides) {
    if (!slide.bodyTitle) continue;
    const bool own = std::any_of(slide.lines.begin(), slide.lines.end(), [&](const auto& line) {
      return line.find(*slide.bodyTitle) != std::string::npos;
    });
    if (!own) std::abort();
  }
  return 0;
}
