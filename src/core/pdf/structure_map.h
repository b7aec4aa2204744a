// File: structure_map.h
//
// The heading and paragraph elements of a tagged PDF's structure tree, as seen from one page:
// every element whose role is P, H or H1–H6 is numbered from 0 in depth-first order (among
// those with content on the page), and each marked-content id of the page belongs to its
// nearest such ancestor. H counts as level 1, P as level 0. A missing or broken tree gives an
// empty map.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "core/pdf/pdf_document.h"

namespace quillo::pdf {

// A marked-content section opened on the page, in the order opened; `parent` is the index of
// the enclosing section or −1. `mcid` is −1 for a section without an id.
struct MarkedSection {
  int mcid = -1;
  int parent = -1;
};

struct StructureElement {
  int number = 0;
  int level = 0;  // 0 for a paragraph
};

struct StructureMap {
  std::map<int, StructureElement> byMcid;

  // The element the section belongs to: its own id's, or, for a section whose id is not in the
  // tree, the enclosing section's.
  std::optional<StructureElement> elementOf(const std::vector<MarkedSection>& sections,
                                            int section) const;
};

StructureMap pageStructure(PdfDocument& document, int page);

}  // namespace quillo::pdf
