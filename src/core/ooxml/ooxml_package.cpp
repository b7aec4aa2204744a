/*
 * Finds OOXML parts through the package's relationships and parses part XML. parsePartXml reads a
 * part from the ZipPackage and loads it with pugixml, rejecting any DOCTYPE. resolvePartTarget
 * turns a relationship target into a normalised part name, and relationshipsPartOf names the
 * ".rels" part of a source. eachRelationship combines these two to feed each internal, resolvable
 * relationship to a visitor; partRelationships and findRelatedPart are two such visitors. The
 * remaining helpers match elements and attributes by local name, whatever their prefix.
 */
#include "core/ooxml/ooxml_package.h"

#include <cstring>
#include <vector>

namespace quillo::ooxml {

Result<XmlDocument> parsePartXml(ZipPackage& package, std::string_view partName) {
  auto text = package.read(partName);
  if (!text) return fail(text.error());
  auto document = std::make_unique<pugi::xml_document>();
  // parse_ws_pcdata keeps whitespace-only text nodes. parse_doctype makes pugixml add the DOCTYPE
  // as a node, so the loop below can find it and refuse the part.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype;
  const auto parsed =
      document->load_buffer(text->data(), text->size(), options, pugi::encoding_auto);
  if (!parsed) return fail("bad xml in " + std::string(partName) + ": " + parsed.description());
  // Only top-level children are checked, since a DOCTYPE can appear only at document level.
  for (const auto& child : document->children()) {
    if (child.type() == pugi::node_doctype) return fail("doctype in " + std::string(partName));
  }
  return document;
}

std::optional<std::string> resolvePartTarget(std::string_view sourcePart, std::string_view target) {
  // An empty target has nothing to resolve, and "://" marks an absolute URI, which cannot name a
  // part.
  if (target.empty() || target.find("://") != std::string_view::npos) return std::nullopt;
  std::string joined;
  if (target.front() == '/') {
    joined = std::string(target.substr(1));
  } else {
    // With no slash, as for the root source "", the folder is the package root and the target
    // stays as written.
    const auto slash = sourcePart.rfind('/');
    if (slash != std::string_view::npos) joined = std::string(sourcePart.substr(0, slash + 1));
    joined += target;
  }
  // Drop any fragment or query part of the reference.
  if (const auto cut = joined.find_first_of("#?"); cut != std::string::npos) joined.resize(cut);
  std::vector<std::string> segments;
  std::size_t begin = 0;
  // The `<=` bound lets the text after the last separator be processed, and both "/" and "\\"
  // separate segments. Example: "word/document.xml" with "../media/a.png" joins to
  // "word/../media/a.png", and ".." pops "word", giving "media/a.png". A ".." at the root is
  // dropped, and empty or "." segments vanish.
  while (begin <= joined.size()) {
    auto end = joined.find_first_of("/\\", begin);
    if (end == std::string::npos) end = joined.size();
    const std::string segment = joined.substr(begin, end - begin);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    begin = end + 1;
  }
  // A target that collapses to nothing, such as "/" or "..", names no part.
  if (segments.empty()) return std::nullopt;
  std::string out;
  for (const auto& segment : segments) {
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

// "word/document.xml" gives "word/_rels/document.xml.rels", "a.xml" gives "_rels/a.xml.rels", and
// "" gives the root's "_rels/.rels".
std::string relationshipsPartOf(std::string_view part) {
  const auto slash = part.rfind('/');
  if (part.empty()) return "_rels/.rels";
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash + 1)) + "_rels/" + std::string(part.substr(slash + 1)) +
         ".rels";
}

namespace {

// Calls `visit(id, type, target part)` for each internal relationship of `sourcePart` until it
// answers true.
template <class Visit>
void eachRelationship(ZipPackage& package, std::string_view sourcePart, Visit visit) {
  const std::string relsName = relationshipsPartOf(sourcePart);
  // A missing relationships part, or one that fails to parse, means no visits and no error.
  if (!package.contains(relsName)) return;
  auto rels = parsePartXml(package, relsName);
  if (!rels) return;
  for (const auto& rel : (*rels)->document_element().children()) {
    // Non-element children have an empty name and are skipped here too.
    if (localName(rel) != "Relationship") continue;
    // A missing TargetMode attribute reads as "", so only an exact "External" is left out.
    if (std::strcmp(rel.attribute("TargetMode").value(), "External") == 0) continue;
    auto part = resolvePartTarget(sourcePart, rel.attribute("Target").value());
    if (!part) continue;
    if (visit(std::string_view(rel.attribute("Id").value()),
              std::string_view(rel.attribute("Type").value()), std::move(*part))) {
      return;
    }
  }
}

}  // namespace

std::map<std::string, Relationship> partRelationships(ZipPackage& package,
                                                      std::string_view sourcePart) {
  std::map<std::string, Relationship> out;
  eachRelationship(package, sourcePart,
                   [&](std::string_view id, std::string_view type, std::string target) {
                     // With duplicate ids, the later relationship overwrites the earlier.
                     // Returning false keeps the walk going over all of them.
                     out[std::string(id)] = {std::string(type), std::move(target)};
                     return false;
                   });
  return out;
}

std::optional<std::string> findRelatedPart(ZipPackage& package, std::string_view sourcePart,
                                           std::string_view typeSuffix) {
  // The leading "/" keeps a suffix such as "image" from matching a type that merely ends in those
  // letters, like ".../xyzimage".
  const std::string wanted = "/" + std::string(typeSuffix);
  std::optional<std::string> found;
  eachRelationship(package, sourcePart,
                   [&](std::string_view, std::string_view type, std::string target) {
                     if (!type.ends_with(wanted)) return false;
                     found = std::move(target);
                     // Returning true stops at the first match in document order.
                     return true;
                   });
  return found;
}

std::string_view localName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node firstChild(const pugi::xml_node& node, std::string_view name) {
  for (const auto& c : node.children()) {
    if (c.type() == pugi::node_element && localName(c) == name) return c;
  }
  return {};
}

std::string_view namespaceOf(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const auto colon = name.find(':');
  const std::string declaration =
      colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
  // The walk goes from the element up through its ancestors and stops at the document node, whose
  // type is not element. The returned view points into the document, so it lives only as long as
  // the document does.
  for (auto at = node; at.type() == pugi::node_element; at = at.parent()) {
    if (const auto bound = at.attribute(declaration.c_str())) return bound.value();
  }
  return {};
}

pugi::xml_attribute prefixedAttribute(const pugi::xml_node& node, std::string_view localName) {
  for (const auto& a : node.attributes()) {
    const std::string_view n = a.name();
    const auto colon = n.find(':');
    // Unprefixed attributes have no colon and never match; the first match in attribute order
    // wins.
    if (colon != std::string_view::npos && n.substr(colon + 1) == localName) return a;
  }
  return {};
}

}  // namespace quillo::ooxml
