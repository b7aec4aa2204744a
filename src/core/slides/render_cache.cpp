/*
 * Keeps the parsed presentation model of each deck and the SVG drawings of its slides by version
 * id, all under one mutex. draw goes through model first, so a deck is parsed before any of its
 * slides is drawn. Both look the entry up again after their slow work and store a result only when
 * the entry still holds the same bytes pointer. release and releaseOwner erase entries; a load or
 * drawing in flight at that moment still answers its caller but is not kept.
 */
#include "core/slides/render_cache.h"

#include "core/slides/render_slide.h"

namespace quillo::slides {

Result<std::shared_ptr<const PresentationModel>> DrawingCache::model(
    const std::string& versionId, const std::string& owner,
    const std::shared_ptr<const std::vector<std::uint8_t>>& bytes) {
  std::shared_ptr<std::mutex> loading;
  {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[versionId];
    // A different bytes pointer means other contents under the same id, so the whole entry starts
    // afresh: model, failure, drawings and loading mutex.
    if (entry.bytes != bytes.get()) entry = Entry{bytes.get(), owner};
    if (entry.model != nullptr) return entry.model;
    if (!entry.failure.empty()) return fail(entry.failure);
    // Copying the shared pointer keeps the mutex alive even if the entry is erased while this
    // caller waits on it.
    loading = entry.loading;
  }
  // One load per deck: a second caller waits for the first one's model.
  std::lock_guard load(*loading);
  {
    // Checked again because the caller that held the load lock may have stored a model or a
    // failure meanwhile, so the deck is not parsed twice.
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(versionId);
    if (it != entries_.end() && it->second.bytes == bytes.get()) {
      if (it->second.model != nullptr) return it->second.model;
      if (!it->second.failure.empty()) return fail(it->second.failure);
    }
  }
  auto loaded = PresentationModel::load(bytes);
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(versionId);
  // Released (or replaced) while loading: answer without keeping it.
  if (it == entries_.end() || it->second.bytes != bytes.get()) return loaded;
  // A failure is stored too, so later calls answer it without parsing the same bytes again.
  if (loaded)
    it->second.model = *loaded;
  else
    it->second.failure = loaded.error();
  return loaded;
}

Result<CachedDrawing> DrawingCache::draw(
    const std::string& versionId, const std::string& owner,
    const std::shared_ptr<const std::vector<std::uint8_t>>& bytes, std::size_t index) {
  auto deck = model(versionId, owner, bytes);
  if (!deck) return fail(deck.error());
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(versionId);
    if (it != entries_.end() && it->second.bytes == bytes.get()) {
      if (auto drawn = it->second.drawings.find(index); drawn != it->second.drawings.end())
        return drawn->second;
    }
  }
  if (index >= (*deck)->slideCount()) return fail("no such slide");
  auto drawing = renderSlide(**deck, index);
  if (!drawing) return fail(drawing.error());
  CachedDrawing out{
      std::make_shared<const std::vector<std::uint8_t>>(drawing->svg.begin(), drawing->svg.end()),
      drawing->width, drawing->height};
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(versionId);
  if (it != entries_.end() && it->second.bytes == bytes.get()) {
    // Two callers drawing the same slide at once keep the first drawing.
    return it->second.drawings.try_emplace(index, out).first->second;
  }
  return out;
}

void DrawingCache::release(const std::vector<std::string>& versionIds) {
  std::lock_guard lock(mutex_);
  for (const auto& id : versionIds) entries_.erase(id);
}

void DrawingCache::releaseOwner(const std::string& owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&owner](const auto& entry) { return entry.second.owner == owner; });
}

std::size_t DrawingCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

DrawingCache& drawingCache() {
  static DrawingCache cache;
  return cache;
}

}  // namespace quillo::slides
