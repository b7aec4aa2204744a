/*
 * Opens a deck's ZIP under the caller's limits and checks that the main relationship names a part
 * whose root is `presentation`. It then turns the slide list into SlideEntry values in list order.
 * Only the presentation part and its relationships are parsed; a slide part is checked only for
 * being present.
 */
#include "core/slides/presentation_package.h"

#include <charconv>

#include "core/ooxml/ooxml_package.h"

namespace quillo::slides {

// Accepts only a whole decimal number: "300" gives 300, "x12" and "12x" give 0, and a value beyond
// int64 gives 0 through result_out_of_range. from_chars accepts a leading minus, so "-5" gives -5.
std::int64_t slideIdValue(std::string_view text) {
  std::int64_t value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return 0;
  return value;
}

Result<PresentationPackage> openPresentation(std::span<const std::uint8_t> bytes,
                                             ooxml::ZipLimits limits) {
  auto zip = ooxml::ZipPackage::open(bytes, limits);
  if (!zip) return fail(zip.error());
  auto main = ooxml::findRelatedPart(*zip, "", "officeDocument");
  if (!main || !zip->contains(*main)) return fail("no presentation part");
  auto xml = ooxml::parsePartXml(*zip, *main);
  if (!xml) return fail(xml.error());
  const auto root = (*xml)->document_element();
  if (ooxml::localName(root) != "presentation") {
    return fail("presentation part has root " + std::string(root.name()));
  }
  const auto rels = ooxml::partRelationships(*zip, *main);
  std::vector<SlideEntry> slides;
  for (const auto& entry : ooxml::firstChild(root, "sldIdLst").children()) {
    // Skips text nodes and other elements in the list. A sldId whose r:id has no relationship, or
    // whose target part is absent, fails the whole open instead of dropping that slide.
    if (entry.type() != pugi::node_element || ooxml::localName(entry) != "sldId") continue;
    const std::string relId = ooxml::prefixedAttribute(entry, "id").value();
    const auto rel = rels.find(relId);
    if (rel == rels.end()) return fail("slide relationship " + relId + " missing");
    if (!zip->contains(rel->second.target))
      return fail("slide part missing: " + rel->second.target);
    // Every slide has a part of its own, so a list longer than the package's entries names
    // parts again and again: a crafted file, refused before any of it is read.
    if (slides.size() >= limits.maxEntries) return fail("more slides than package entries");
    // The unprefixed `id` read here is the slide-list number, distinct from the r:id used above to
    // find the part.
    slides.push_back({slideIdValue(entry.attribute("id").value()), rel->second.target});
  }
  return PresentationPackage{std::move(*zip), std::move(*main), std::move(slides)};
}

}  // namespace quillo::slides
