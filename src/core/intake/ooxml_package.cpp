/*
 * Helpers for finding and loading parts of an OOXML package. parsePartXml reads a part into a
 * pugixml document and refuses any document carrying a DOCTYPE. resolvePartTarget turns a
 * relationship target into a normalized path inside the package. findRelatedPart loads a part's
 * .rels, picks the first internal relationship whose type ends with a given name, and resolves its
 * target. localName strips any namespace prefix so relationship elements match whatever prefix
 * they use.
 */
#include "core/intake/ooxml_package.h"

#include <cstring>
#include <vector>

namespace quillo::intake {

Result<XmlDocument> parsePartXml(ZipPackage& package, std::string_view partName) {
  auto text = package.read(partName);
  if (!text) return fail(text.error());
  auto document = std::make_unique<pugi::xml_document>();
  // parse_doctype makes a DOCTYPE appear as a node so the loop below can refuse it; without it the
  // declaration would be skipped silently. parse_ws_pcdata keeps whitespace-only text nodes.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype;
  const auto parsed =
      document->load_buffer(text->data(), text->size(), options, pugi::encoding_auto);
  if (!parsed) return fail("bad xml in " + std::string(partName) + ": " + parsed.description());
  for (const auto& child : document->children()) {
    if (child.type() == pugi::node_doctype) return fail("doctype in " + std::string(partName));
  }
  return document;
}

// Relative targets are joined to the source part's folder. For example, "word/document.xml" with
// "media/a.png" gives "word/media/a.png", with "../x.xml" gives "x.xml", and "/word/styles.xml"
// gives "word/styles.xml". A ".." at the root is dropped. URLs, empty targets and targets that
// resolve to nothing answer nullopt.
std::optional<std::string> resolvePartTarget(std::string_view sourcePart, std::string_view target) {
  if (target.empty() || target.find("://") != std::string_view::npos) return std::nullopt;
  std::string joined;
  if (target.front() == '/') {
    joined = std::string(target.substr(1));
  } else {
    const auto slash = sourcePart.rfind('/');
    if (slash != std::string_view::npos) joined = std::string(sourcePart.substr(0, slash + 1));
    joined += target;
  }
  // Drop any fragment or query part of the reference.
  if (const auto cut = joined.find_first_of("#?"); cut != std::string::npos) joined.resize(cut);
  std::vector<std::string> segments;
  std::size_t begin = 0;
  // Using <= lets the text after the last separator become a segment. A trailing slash yields an
  // empty segment, which is skipped.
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
  if (segments.empty()) return std::nullopt;
  std::string out;
  for (const auto& segment : segments) {
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

std::optional<std::string> findRelatedPart(ZipPackage& package, std::string_view sourcePart,
                                           std::string_view typeSuffix) {
  // "word/document.xml" maps to "word/_rels/document.xml.rels", and an empty source maps to the
  // package's "_rels/.rels".
  std::string relsName;
  const auto slash = sourcePart.rfind('/');
  if (sourcePart.empty()) {
    relsName = "_rels/.rels";
  } else if (slash == std::string_view::npos) {
    relsName = "_rels/" + std::string(sourcePart) + ".rels";
  } else {
    relsName = std::string(sourcePart.substr(0, slash + 1)) + "_rels/" +
               std::string(sourcePart.substr(slash + 1)) + ".rels";
  }
  if (!package.contains(relsName)) return std::nullopt;
  auto rels = parsePartXml(package, relsName);
  if (!rels) return std::nullopt;
  // The leading slash makes the suffix match a whole last segment of the Type URI, not just the
  // end of a longer word.
  const std::string wanted = "/" + std::string(typeSuffix);
  for (const auto& rel : (*rels)->document_element().children()) {
    if (localName(rel) != "Relationship") continue;
    const std::string_view type = rel.attribute("Type").value();
    if (!type.ends_with(wanted)) continue;
    if (std::strcmp(rel.attribute("TargetMode").value(), "External") == 0) continue;
    if (auto part = resolvePartTarget(sourcePart, rel.attribute("Target").value())) return part;
  }
  return std::nullopt;
}

// For example, "w:p" gives "p", and a name without a colon is returned unchanged.
std::string_view localName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace quillo::intake
