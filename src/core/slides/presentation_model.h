// File: presentation_model.h
//
// A .pptx opened for drawing: the slide size, and for every slide of the slide list the parsed
// parts it is drawn from — the slide, its layout, the layout's master and the master's theme —
// with each part's relationships. Built once per file and shared (read-only) by every drawing
// of it; only picture parts are read later, once each, under a lock.
//
// Bounded on hostile packages: the ZIP layer's limits on entries and inflated bytes, a cap on
// the slide count, and a cap on the picture bytes kept. A slide whose part (or layout chain)
// cannot be read is kept as a failed entry: drawing that slide fails, the others draw.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/ooxml/ooxml_package.h"
#include "core/ooxml/zip_package.h"
#include "core/util/result.h"

namespace quillo::slides {

// English Metric Units: 914400 to the inch, 12700 to the point, 9525 to the CSS pixel.
inline constexpr double kEmuPerPixel = 9525;

struct Part {
  std::string name;
  ooxml::XmlDocument xml;
  std::map<std::string, std::string> targets;  // relationship id → part name (internal only)
  std::map<std::string, std::string> types;    // relationship id → its type's last segment

  pugi::xml_node root() const { return xml->document_element(); }
  // The part a relationship id names; empty when unknown or external.
  std::string target(std::string_view id) const;
};

struct SlideChain {
  const Part* slide = nullptr;
  const Part* layout = nullptr;  // null when the slide names none
  const Part* master = nullptr;
  const Part* theme = nullptr;
};

class PresentationModel {
 public:
  // The package's bytes are kept by the model (shared with the document cache).
  static Result<std::shared_ptr<const PresentationModel>> load(
      std::shared_ptr<const std::vector<std::uint8_t>> bytes);

  double widthEmu() const { return widthEmu_; }
  double heightEmu() const { return heightEmu_; }
  std::size_t slideCount() const { return slides_.size(); }
  // Null when the slide's part could not be read.
  const SlideChain* slide(std::size_t index) const;
  // The presentation's default text style (text boxes that are no placeholder); may be empty.
  pugi::xml_node defaultTextStyle() const;
  // ppt/tableStyles.xml's root; empty when the package has none.
  pugi::xml_node tableStyles() const;

  // A part loaded with the model (slides, layouts, masters, themes, diagram drawings and data);
  // null for any other.
  const Part* part(const std::string& name) const;

  // A picture part's bytes, read once; null when missing, unreadable or past the budget.
  std::shared_ptr<const std::string> partBytes(const std::string& name) const;

  PresentationModel(const PresentationModel&) = delete;
  PresentationModel& operator=(const PresentationModel&) = delete;
  ~PresentationModel();

 private:
  PresentationModel(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                    ooxml::ZipPackage package);
  const Part* loadPart(const std::string& name);

  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  mutable std::mutex mutex_;  // guards the package and the picture bytes
  mutable ooxml::ZipPackage package_;
  mutable std::map<std::string, std::shared_ptr<const std::string>> pictures_;
  mutable std::size_t pictureBytes_ = 0;
  std::map<std::string, std::unique_ptr<Part>> parts_;  // null entries: unreadable parts
  const Part* presentation_ = nullptr;
  const Part* tableStyles_ = nullptr;
  std::vector<std::optional<SlideChain>> slides_;
  double widthEmu_ = 9144000;
  double heightEmu_ = 6858000;
};

}  // namespace quillo::slides
