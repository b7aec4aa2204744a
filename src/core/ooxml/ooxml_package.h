// File: ooxml_package.h
//
// The Open Packaging layer shared by the OOXML readers: finding parts through relationships
// and parsing part XML safely.
//
// Relationship targets are resolved as part names inside the package (relative to the source
// part's folder, "/"-rooted targets from the package root, ".." collapsed without leaving the
// root); they are never used as file-system paths. XML is parsed with pugixml, which expands
// only the predefined and numeric character references; a part that carries a DOCTYPE is
// refused outright, since OOXML never needs one and it is the vehicle of entity attacks.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "core/ooxml/zip_package.h"
#include "core/util/result.h"

namespace quillo::ooxml {

// A parsed part; whitespace-only text nodes are kept (a run of spaces is text in OOXML).
using XmlDocument = std::unique_ptr<pugi::xml_document>;

Result<XmlDocument> parsePartXml(ZipPackage& package, std::string_view partName);

// The part name ("word/document.xml", no leading slash) that `target` names from `sourcePart`
// ("" for the package root). Nothing when it is external or cannot be a part name.
std::optional<std::string> resolvePartTarget(std::string_view sourcePart, std::string_view target);

// The relationships part of `part` ("" for the package root): "xl/_rels/workbook.xml.rels".
std::string relationshipsPartOf(std::string_view part);

struct Relationship {
  std::string type;
  std::string target;  // part name
};

// The internal relationships of `sourcePart` by id. External ones and targets that cannot be
// part names are left out; a part without a readable relationships part has none.
std::map<std::string, Relationship> partRelationships(ZipPackage& package,
                                                      std::string_view sourcePart);

// The target part of the first internal relationship of `sourcePart` ("" for the package root)
// whose type ends with "/" + `typeSuffix` (so transitional and strict namespaces both match).
std::optional<std::string> findRelatedPart(ZipPackage& package, std::string_view sourcePart,
                                           std::string_view typeSuffix);

// The local part of an element name ("w:p" → "p").
std::string_view localName(const pugi::xml_node& node);

// The first child element with this local name, whatever its prefix; empty when none.
pugi::xml_node firstChild(const pugi::xml_node& node, std::string_view localName);

// The namespace of an element: the URI its prefix (or the default namespace) is bound to by the
// nearest declaration on it or an ancestor; empty when none is.
std::string_view namespaceOf(const pugi::xml_node& node);

// The attribute with this local name and some prefix ("r:embed" for "embed"); unprefixed
// attributes do not count. Empty when there is none.
pugi::xml_attribute prefixedAttribute(const pugi::xml_node& node, std::string_view localName);

}  // namespace quillo::ooxml
