// File: slide_part.h
//
// What the reader takes from one slide part: its text (slide_text.h), its creation id, and the
// embedded picture parts it references, in document order.
//
// The creation id is the `val` of the first PowerPoint 2010 `creationId` element in an
// extension of the slide's own extension list — p:sld/p:cSld/p:extLst/p:ext/p14:creationId,
// where PowerPoint writes it; creation-id elements anywhere else (inside shapes, say) do not
// count, and an empty value is none.
//
// Pictures are the DrawingML `blip` elements anywhere in the slide whose `r:embed`
// relationship exists and names a part present in the package; linked pictures (`r:link`,
// external targets) are left out. A picture used twice is listed twice.
//
// Fails, with a reason, when the part is missing or is not XML, when its root element is not
// `sld`, or when a diagram data part it uses cannot be parsed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/ooxml/zip_package.h"
#include "core/util/result.h"

namespace quillo::slides {

struct SlideContent {
  std::string text;
  std::optional<std::string> creationId;
  std::vector<std::string> pictureParts;
};

Result<SlideContent> readSlidePart(ooxml::ZipPackage& zip, const std::string& slidePart);

}  // namespace quillo::slides
