// File: render_cache.h
//
// The drawings of the decks the core holds, by version id (and the window that read them): a deck's
// presentation model is parsed once, on its first drawing, and shared by every later one (both
// sides, thumbnails, pixel comparison); each slide is drawn once. An entry lives until its version
// is released. Entries are tied to the bytes they were made from: a version id held with other
// bytes starts afresh. Drawing runs outside the lock, so several slides (and decks) draw at once.
// Safe to use from several threads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/slides/presentation_model.h"
#include "core/util/result.h"

namespace quillo::slides {

struct CachedDrawing {
  std::shared_ptr<const std::vector<std::uint8_t>> svg;  // UTF-8 SVG document
  double width = 0;                                      // pixels
  double height = 0;
};

class DrawingCache {
 public:
  // The slide `index` of the deck held as `versionId` with `bytes`; fails when the package is
  // no deck, the index is past its last slide, or the slide cannot be drawn.
  Result<CachedDrawing> draw(const std::string& versionId, const std::string& owner,
                             const std::shared_ptr<const std::vector<std::uint8_t>>& bytes,
                             std::size_t index);
  // The deck's model (loaded once); fails when the package is no deck.
  Result<std::shared_ptr<const PresentationModel>> model(
      const std::string& versionId, const std::string& owner,
      const std::shared_ptr<const std::vector<std::uint8_t>>& bytes);
  void release(const std::vector<std::string>& versionIds);
  // Releases every deck of the window `owner` (the label of the window that read it).
  void releaseOwner(const std::string& owner);
  std::size_t size() const;

 private:
  struct Entry {
    const std::vector<std::uint8_t>* bytes = nullptr;  // identity only
    std::string owner;
    std::shared_ptr<std::mutex> loading = std::make_shared<std::mutex>();
    std::shared_ptr<const PresentationModel> model;
    std::string failure;  // why the model could not be loaded, once tried
    std::map<std::size_t, CachedDrawing> drawings;
  };

  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

// The process's cache, shared by every window (entries are released by version id).
DrawingCache& drawingCache();

}  // namespace quillo::slides
