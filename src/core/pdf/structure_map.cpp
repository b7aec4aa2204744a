/*
 * Maps each marked-content id on one page to the heading or paragraph element that owns it, using
 * poppler's structure tree. pageStructure walks the root's children twice. hasPageContent first
 * memoises which elements reach content on the page; number then numbers only those elements with
 * a heading or paragraph role and gives each MCID on the page its nearest such ancestor. elementOf
 * later resolves a marked section by walking up its parents until one has a mapped id.
 */
#include "core/pdf/structure_map.h"

#include <Catalog.h>
#include <PDFDoc.h>
#include <StructElement.h>
#include <StructTreeRoot.h>

namespace quillo::pdf {
namespace {

// The level of a heading or paragraph role; nothing for every other role.
std::optional<int> roleLevel(StructElement::Type type) {
  switch (type) {
    case StructElement::P:
      // Paragraphs get level 0 and headings 1 to 6, with a plain H counted as H1.
      return 0;
    case StructElement::H:
    case StructElement::H1:
      return 1;
    case StructElement::H2:
      return 2;
    case StructElement::H3:
      return 3;
    case StructElement::H4:
      return 4;
    case StructElement::H5:
      return 5;
    case StructElement::H6:
      return 6;
    default:
      return std::nullopt;
  }
}

bool onPage(const StructElement& content, const Ref& page) {
  Ref ref;
  // Content without a page reference counts as off the page.
  if (!content.getPageRef(ref)) return false;
  return ref == page;
}

// First pass: which elements have content on the page (directly or below them).
bool hasPageContent(const StructElement& element, const Ref& page, int depth,
                    std::map<const StructElement*, bool>& memo) {
  if (depth > 256) return false;  // a cyclic or absurdly deep tree is cut off
  if (element.isContent()) return element.getType() == StructElement::MCID && onPage(element, page);
  bool any = false;
  for (unsigned i = 0; i < element.getNumChildren(); ++i) {
    const StructElement* child = element.getChild(static_cast<int>(i));
    if (child != nullptr && hasPageContent(*child, page, depth + 1, memo)) any = true;
  }
  // Non-content elements are recorded even when false, but elements cut off by depth are not;
  // number skips both.
  memo[&element] = any;
  return any;
}

void number(const StructElement& element, const Ref& page, int depth,
            std::optional<StructureElement> owner, int& next,
            const std::map<const StructElement*, bool>& memo, StructureMap& map) {
  if (depth > 256) return;
  if (element.isContent()) {
    if (owner && element.getType() == StructElement::MCID && onPage(element, page))
      map.byMcid[element.getMCID()] = *owner;
    return;
  }
  const auto found = memo.find(&element);
  if (found == memo.end() || !found->second) return;
  // owner is passed by value, so it changes only for this subtree. next grows in tree order across
  // the page, e.g. an H1 followed by two P elements gets 0, 1 and 2.
  if (const auto level = roleLevel(element.getType())) owner = StructureElement{next++, *level};
  for (unsigned i = 0; i < element.getNumChildren(); ++i) {
    const StructElement* child = element.getChild(static_cast<int>(i));
    if (child != nullptr) number(*child, page, depth + 1, owner, next, memo, map);
  }
}

}  // namespace

std::optional<StructureElement> StructureMap::elementOf(const std::vector<MarkedSection>& sections,
                                                        int section) const {
  // A negative or out-of-range index ends the walk. A section without an MCID, or with an unmapped
  // one, defers to its parent.
  while (section >= 0 && static_cast<std::size_t>(section) < sections.size()) {
    const auto& s = sections[static_cast<std::size_t>(section)];
    if (s.mcid >= 0) {
      if (const auto it = byMcid.find(s.mcid); it != byMcid.end()) return it->second;
    }
    section = s.parent;
  }
  return std::nullopt;
}

StructureMap pageStructure(PdfDocument& document, int page) {
  StructureMap map;
  Catalog* catalog = document.doc().getCatalog();
  if (catalog == nullptr) return map;
  const StructTreeRoot* root = catalog->getStructTreeRoot();
  // The catalog counts pages from 1.
  const Ref* pageRef = catalog->getPageRef(page + 1);
  if (root == nullptr || pageRef == nullptr) return map;
  std::map<const StructElement*, bool> memo;
  for (unsigned i = 0; i < root->getNumChildren(); ++i) {
    if (const StructElement* child = root->getChild(static_cast<int>(i)))
      hasPageContent(*child, *pageRef, 0, memo);
  }
  // A single counter spans all root children, so numbers stay unique on the page.
  int next = 0;
  for (unsigned i = 0; i < root->getNumChildren(); ++i) {
    if (const StructElement* child = root->getChild(static_cast<int>(i)))
      number(*child, *pageRef, 0, std::nullopt, next, memo, map);
  }
  return map;
}

}  // namespace quillo::pdf
