/*
 * Reads one slide part into a SlideContent. It parses the part, checks the root and loads the
 * slide's relationships. It then takes the creation id from the slide's own extension list, the
 * embedded picture parts by a tree walk, and the text through slideText. slideText is handed a
 * callback that parses diagram data parts on demand and keeps them alive until the text is built.
 */
#include "core/slides/slide_part.h"

#include <map>
#include <memory>

#include "core/ooxml/ooxml_package.h"
#include "core/slides/slide_text.h"

namespace quillo::slides {
namespace {

using ooxml::firstChild;
using ooxml::localName;

constexpr std::string_view kPowerPoint2010 =
    "http://schemas.microsoft.com/office/powerpoint/2010/main";
constexpr std::string_view kDrawingMl = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view kDrawingMlStrict = "http://purl.oclc.org/ooxml/drawingml/main";
constexpr int kMaxPictureDepth = 256;

std::optional<std::string> creationIdOf(const pugi::xml_node& slide) {
  // Only the direct ext children of cSld's extLst are searched, so creationId elements elsewhere
  // in the slide are never seen.
  for (const auto& ext : firstChild(firstChild(slide, "cSld"), "extLst").children()) {
    if (ext.type() != pugi::node_element || localName(ext) != "ext") continue;
    for (const auto& item : ext.children()) {
      if (item.type() != pugi::node_element || localName(item) != "creationId" ||
          ooxml::namespaceOf(item) != kPowerPoint2010) {
        continue;
      }
      std::string value = item.attribute("val").value();
      // The first matching element decides: an empty val ends the search with no id rather than
      // trying a later creationId.
      if (value.empty()) return std::nullopt;
      return value;
    }
  }
  return std::nullopt;
}

// Every embedded picture's part, in document order (pugixml walks the tree without recursion).
class PictureFinder : public pugi::xml_tree_walker {
 public:
  PictureFinder(const ooxml::ZipPackage& zip,
                const std::map<std::string, ooxml::Relationship>& rels)
      : zip_(zip), rels_(rels) {}

  bool for_each(pugi::xml_node& node) override {
    if (node.type() != pugi::node_element || localName(node) != "blip") return true;
    // Pictures sit a dozen levels down at most; deeper ones belong to a crafted file, and
    // looking up their namespace through every ancestor would make its reading quadratic.
    if (depth() > kMaxPictureDepth) return true;
    const std::string_view space = ooxml::namespaceOf(node);
    if (space != kDrawingMl && space != kDrawingMlStrict) return true;
    const auto embed = ooxml::prefixedAttribute(node, "embed");
    if (!embed) return true;
    const auto rel = rels_.find(embed.value());
    // A relationship id that is missing, or whose target the package lacks, adds nothing; a
    // repeated reference adds the part again.
    if (rel != rels_.end() && zip_.contains(rel->second.target))
      parts.push_back(rel->second.target);
    return true;
  }

  std::vector<std::string> parts;

 private:
  const ooxml::ZipPackage& zip_;
  const std::map<std::string, ooxml::Relationship>& rels_;
};

}  // namespace

Result<SlideContent> readSlidePart(ooxml::ZipPackage& zip, const std::string& slidePart) {
  auto xml = ooxml::parsePartXml(zip, slidePart);
  if (!xml) return fail(xml.error());
  auto root = (*xml)->document_element();
  if (localName(root) != "sld") return fail(slidePart + " has root " + std::string(root.name()));
  const auto rels = ooxml::partRelationships(zip, slidePart);

  SlideContent content;
  content.creationId = creationIdOf(root);
  PictureFinder pictures(zip, rels);
  root.traverse(pictures);
  content.pictureParts = std::move(pictures.parts);

  // Diagram data parts are parsed when their frame is reached and kept until the text is built.
  std::vector<ooxml::XmlDocument> diagrams;
  std::optional<std::string> failure;
  // slideText calls this for each diagram frame. The node it returns lives in a document kept in
  // diagrams, so that vector must stay alive until slideText returns.
  const DiagramData diagramData = [&](std::string_view relId) -> std::optional<pugi::xml_node> {
    const auto rel = rels.find(std::string(relId));
    if (rel == rels.end() || !zip.contains(rel->second.target)) return std::nullopt;
    auto data = ooxml::parsePartXml(zip, rel->second.target);
    if (!data) {
      // Only the first parse error is kept; later frames still run, but their errors are dropped.
      if (!failure) failure = data.error();
      return std::nullopt;
    }
    diagrams.push_back(std::move(*data));
    return diagrams.back()->document_element();
  };
  content.text = slideText(root, diagramData);
  // The text is built in full before this check, so one unparsable diagram part fails the whole
  // slide rather than dropping only that diagram.
  if (failure) return fail(*failure);
  return content;
}

}  // namespace quillo::slides
