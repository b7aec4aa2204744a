// File: presentation_package.h
//
// A PresentationML package opened for reading: the presentation part and its slide list, in
// list order with hidden slides included, each entry's id and slide part. The drawing of slides
// and the slide reader both start here.
//
// Opening fails (with a reason for logs and tests; callers show their own message) when the
// bytes are not a ZIP package within the limits, the package names no presentation part or its
// root element is not `presentation`, a listed slide's relationship or part is missing, or the
// list has more slides than the package has entries.
// Slide parts themselves are not parsed here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ooxml/zip_package.h"
#include "core/util/result.h"

namespace quillo::slides {

// Decks carry their pictures and media inside the package: more room than a text document
// gets for the whole reading, while each XML part is held whole and keeps the usual bound.
// Pictures are only ever streamed (hashed), never held.
inline constexpr ooxml::ZipLimits kDeckZipLimits{
    .maxEntries = 20000, .maxEntryBytes = 128u << 20, .maxTotalBytes = std::size_t{1} << 30};

struct SlideEntry {
  // The entry's `id` attribute; 0 when it is not a number.
  std::int64_t id = 0;
  std::string part;  // the slide part's name, "ppt/slides/slide1.xml"
};

struct PresentationPackage {
  ooxml::ZipPackage zip;
  std::string presentationPart;
  std::vector<SlideEntry> slides;  // in list order
};

Result<PresentationPackage> openPresentation(std::span<const std::uint8_t> bytes,
                                             ooxml::ZipLimits limits = kDeckZipLimits);

// The slide-list id as written: a whole decimal number, else 0.
std::int64_t slideIdValue(std::string_view text);

}  // namespace quillo::slides
