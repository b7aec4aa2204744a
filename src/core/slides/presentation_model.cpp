/*
 * Builds a read-only model of a deck from its bytes. `load` opens the ZIP, finds the presentation
 * part, and walks each slide-list entry from slide to layout to master to theme. `loadPart` parses
 * each part once into a cache keyed by name. After `load` returns, `slide`, `part`, `tableStyles`
 * and `defaultTextStyle` only read that cache, and nothing shown adds to it. `partBytes` is the
 * one method that changes state afterwards, and it takes the mutex for the package reader and the
 * picture budget.
 */
#include "core/slides/presentation_model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quillo::slides {
namespace {

// Far above any real deck; a slide list longer than this is a crafted package.
constexpr std::size_t kMaxSlides = 10000;
// Picture bytes kept for drawing (each part read once); past it pictures are left out.
constexpr std::size_t kMaxPictureBytes = 256u << 20;
// The slide size presentation programs allow: 1 inch to 56 inches either side.
constexpr double kMinSlideEmu = 914400;
constexpr double kMaxSlideEmu = 51206400;

// Maps a part name to the name of its relationships part: "ppt/slides/slide1.xml" becomes
// "ppt/slides/_rels/slide1.xml.rels", and a name with no slash, "a.xml", becomes
// "_rels/a.xml.rels".
std::string relsNameOf(const std::string& part) {
  const auto slash = part.rfind('/');
  if (slash == std::string::npos) return "_rels/" + part + ".rels";
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

// The last segment of a relationship type URI ("…/slideLayout" → "slideLayout").
std::string typeTail(std::string_view type) {
  const auto slash = type.rfind('/');
  return std::string(slash == std::string_view::npos ? type : type.substr(slash + 1));
}

}  // namespace

// Builds a std::string from the view because `targets` is a plain std::map keyed by std::string. A
// miss gives an empty string, which `load` treats as a slide-list entry with no slide part.
std::string Part::target(std::string_view id) const {
  const auto it = targets.find(std::string(id));
  return it == targets.end() ? std::string() : it->second;
}

PresentationModel::PresentationModel(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                     ooxml::ZipPackage package)
    : bytes_(std::move(bytes)), package_(std::move(package)) {}

PresentationModel::~PresentationModel() = default;

// Caches failures too: a missing or unparsable part is stored as a null entry, so the package is
// asked once per name. External relationships and targets that resolvePartTarget rejects are
// dropped, so `targets` holds only internal part names, and every id in `types` has a matching id
// in `targets`.
const Part* PresentationModel::loadPart(const std::string& name) {
  if (auto it = parts_.find(name); it != parts_.end()) return it->second.get();
  std::unique_ptr<Part> part;
  if (package_.contains(name)) {
    if (auto xml = ooxml::parsePartXml(package_, name)) {
      part = std::make_unique<Part>();
      part->name = name;
      part->xml = std::move(*xml);
      const std::string relsName = relsNameOf(name);
      if (package_.contains(relsName)) {
        if (auto rels = ooxml::parsePartXml(package_, relsName)) {
          for (const auto& rel : (*rels)->document_element().children()) {
            if (ooxml::localName(rel) != "Relationship") continue;
            if (std::strcmp(rel.attribute("TargetMode").value(), "External") == 0) continue;
            auto target = ooxml::resolvePartTarget(name, rel.attribute("Target").value());
            if (!target) continue;
            const std::string id = rel.attribute("Id").value();
            part->targets[id] = *target;
            part->types[id] = typeTail(rel.attribute("Type").value());
          }
        }
      }
    }
  }
  // The raw pointer is taken before the unique_ptr moves into the map. It stays valid as long as
  // the map keeps the entry, and entries here are only ever added.
  const Part* out = part.get();
  parts_[name] = std::move(part);
  return out;
}

Result<std::shared_ptr<const PresentationModel>> PresentationModel::load(
    std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
  if (bytes == nullptr) return fail("no bytes");
  auto package = ooxml::ZipPackage::open(*bytes);
  if (!package) return fail(package.error());
  // The package-level relationships (source "") name the main part; without an officeDocument
  // relationship `load` fails.
  auto mainPart = ooxml::findRelatedPart(*package, "", "officeDocument");
  if (!mainPart) return fail("no presentation part");
  // Uses `new` because make_shared cannot call the private constructor. The model is filled in
  // through this non-const pointer and handed out as const only at the end.
  std::shared_ptr<PresentationModel> model(
      new PresentationModel(std::move(bytes), std::move(*package)));
  model->presentation_ = model->loadPart(*mainPart);
  if (model->presentation_ == nullptr ||
      ooxml::localName(model->presentation_->root()) != "presentation")
    return fail("not a presentation");
  const pugi::xml_node root = model->presentation_->root();
  // The size is taken only when both sides lie in range; otherwise the defaults of 9144000 ×
  // 6858000 EMU stay. For example, cx = 12192000 with cy = 6858000 passes, while a missing cx
  // reads as 0 from as_double and leaves both defaults.
  if (const auto size = ooxml::firstChild(root, "sldSz")) {
    const double cx = size.attribute("cx").as_double();
    const double cy = size.attribute("cy").as_double();
    if (cx >= kMinSlideEmu && cx <= kMaxSlideEmu && cy >= kMinSlideEmu && cy <= kMaxSlideEmu) {
      model->widthEmu_ = cx;
      model->heightEmu_ = cy;
    }
  }
  // Only a tableStyles relationship is looked for here. Without one, `tableStyles_` stays null and
  // tableStyles() returns an empty node.
  for (const auto& [id, type] : model->presentation_->types) {
    if (type == "tableStyles")
      model->tableStyles_ = model->loadPart(model->presentation_->target(id));
  }
  for (const auto& entry : ooxml::firstChild(root, "sldIdLst").children()) {
    if (ooxml::localName(entry) != "sldId") continue;
    // The check comes before each entry is read, so entry 10001 fails the whole load rather than
    // being skipped.
    if (model->slides_.size() >= kMaxSlides) return fail("too many slides");
    // The chain stays empty when the id has no relationship, the part is unreadable or its root is
    // not `sld`. The empty entry is still pushed, so slide indices keep matching the slide list.
    std::optional<SlideChain> chain;
    const std::string slideName =
        model->presentation_->target(ooxml::prefixedAttribute(entry, "id").value());
    const Part* slide = slideName.empty() ? nullptr : model->loadPart(slideName);
    if (slide != nullptr && ooxml::localName(slide->root()) == "sld") {
      chain = SlideChain{slide};
      for (const auto& [id, type] : slide->types) {
        // at() cannot throw here because loadPart fills `targets` and `types` under the same ids.
        // With several slideLayout relationships, the last one in id order wins.
        if (type == "slideLayout") chain->layout = model->loadPart(slide->targets.at(id));
        // SmartArt is drawn from the drawing its program saved beside the diagram's data.
        // Embedded objects saved without a picture of their own show the one their legacy
        // drawing names.
        if (type == "diagramDrawing" || type == "diagramData" || type == "vmlDrawing")
          model->loadPart(slide->targets.at(id));
      }
      // A slide without a layout keeps master and theme null, so callers check each link of the
      // chain.
      if (chain->layout != nullptr) {
        for (const auto& [id, type] : chain->layout->types) {
          if (type == "slideMaster") chain->master = model->loadPart(chain->layout->targets.at(id));
        }
      }
      if (chain->master != nullptr) {
        for (const auto& [id, type] : chain->master->types) {
          if (type == "theme") chain->theme = model->loadPart(chain->master->targets.at(id));
        }
      }
    }
    model->slides_.push_back(chain);
  }
  return std::shared_ptr<const PresentationModel>(std::move(model));
}

// Returns null both for an index past the end and for a slide kept as a failed entry.
const SlideChain* PresentationModel::slide(std::size_t index) const {
  if (index >= slides_.size() || !slides_[index]) return nullptr;
  return &*slides_[index];
}

const Part* PresentationModel::part(const std::string& name) const {
  const auto it = parts_.find(name);
  return it == parts_.end() ? nullptr : it->second.get();
}

// `presentation_` is non-null in any model that `load` returned, since `load` fails when that part
// did not parse.
pugi::xml_node PresentationModel::defaultTextStyle() const {
  return ooxml::firstChild(presentation_->root(), "defaultTextStyle");
}

pugi::xml_node PresentationModel::tableStyles() const {
  return tableStyles_ != nullptr ? tableStyles_->root() : pugi::xml_node();
}

// Caches each result under `mutex_`, nulls included, so a missing or refused picture is read only
// once. `pictureBytes_` counts accepted pictures only: with 250 MiB kept, a 10 MiB picture would
// pass the 256 MiB cap and is refused, while a later 4 MiB one still fits.
std::shared_ptr<const std::string> PresentationModel::partBytes(const std::string& name) const {
  std::lock_guard lock(mutex_);
  if (auto it = pictures_.find(name); it != pictures_.end()) return it->second;
  std::shared_ptr<const std::string> out;
  if (package_.contains(name)) {
    if (auto read = package_.read(name); read && pictureBytes_ + read->size() <= kMaxPictureBytes) {
      pictureBytes_ += read->size();
      out = std::make_shared<const std::string>(std::move(*read));
    }
  }
  pictures_[name] = out;
  return out;
}

}  // namespace quillo::slides
