/*
 * Keeps cached entries in one map keyed by version id, guarded by a single mutex, and counts
 * decoded pixels on the side. pictureBytes_ sums the rgba sizes of the entries that still hold a
 * picture, and pictureOrder_ lists those ids oldest first. put adds to both, then strips pixels
 * from the oldest entries until the total is within budget. Replacing an entry, release and
 * releaseOwner undo the count and the order through forgetPicture. Every public method takes the
 * lock; forgetPicture does not, and it is only called with the lock already held.
 */
#include "core/intake/document_cache.h"

namespace quillo::intake {

// The caller must hold mutex_. The count drops by this entry's own rgba size, so it must be the
// picture that was counted when the entry was put. std::erase removes the id wherever it sits in
// the order.
void DocumentCache::forgetPicture(const std::string& versionId, const CachedFile& file) {
  if (!file.picture) return;
  pictureBytes_ -= file.picture->rgba.size();
  std::erase(pictureOrder_, versionId);
}

void DocumentCache::put(const std::string& versionId, CachedFile file) {
  std::lock_guard lock(mutex_);
  // The old pixels are uncounted first, so reading a version again does not count them twice.
  if (const auto old = files_.find(versionId); old != files_.end())
    forgetPicture(versionId, old->second);
  const bool withPicture = file.picture != nullptr;
  if (withPicture) pictureBytes_ += file.picture->rgba.size();
  files_.insert_or_assign(versionId, std::move(file));
  if (!withPicture) return;
  // The id goes to the back as the newest; forgetPicture has already removed any earlier place it
  // held.
  pictureOrder_.push_back(versionId);
  // The newest picture stays even alone above the budget: it is the one about to be shown.
  while (pictureBytes_ > pictureBudget_ && pictureOrder_.size() > 1) {
    // Example: with a budget of 100 and three 40-byte pictures a, b and c, the total after c is
    // 120, so a loses its pixels and the total falls to 80. The entry and its bytes stay.
    auto& oldest = files_.at(pictureOrder_.front());
    pictureBytes_ -= oldest.picture->rgba.size();
    // Only this entry's reference is dropped; a copy already returned by get keeps the pixels
    // alive.
    oldest.picture = nullptr;
    pictureOrder_.pop_front();
  }
}

bool DocumentCache::updatePages(const std::string& versionId,
                                const std::function<Json(const Json&)>& change) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(versionId);
  // change runs under the lock, so two updates of the same version apply one after the other.
  // change must not call into this cache while mutex_ is held.
  if (it == files_.end() || !it->second.pages) return false;
  // A new Json replaces the pointer instead of being edited in place, so copies handed out earlier
  // keep the old page list.
  it->second.pages = std::make_shared<const Json>(change(*it->second.pages));
  return true;
}

std::optional<CachedFile> DocumentCache::get(const std::string& versionId) const {
  std::lock_guard lock(mutex_);
  auto it = files_.find(versionId);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

// An id listed twice counts once, because the second find misses.
std::size_t DocumentCache::release(const std::vector<std::string>& versionIds) {
  std::lock_guard lock(mutex_);
  std::size_t released = 0;
  for (const auto& id : versionIds) {
    const auto it = files_.find(id);
    if (it == files_.end()) continue;
    forgetPicture(id, it->second);
    files_.erase(it);
    ++released;
  }
  return released;
}

std::size_t DocumentCache::releaseOwner(const std::string& owner) {
  std::lock_guard lock(mutex_);
  // erase_if on the map answers how many entries it erased; forgetPicture uncounts each one before
  // it goes.
  return std::erase_if(files_, [this, &owner](const auto& entry) {
    if (entry.second.owner != owner) return false;
    forgetPicture(entry.first, entry.second);
    return true;
  });
}

void DocumentCache::clear() {
  std::lock_guard lock(mutex_);
  files_.clear();
  // The count and the order are reset together with the map, so the budget starts from zero again.
  pictureBytes_ = 0;
  pictureOrder_.clear();
}

std::size_t DocumentCache::size() const {
  std::lock_guard lock(mutex_);
  return files_.size();
}

}  // namespace quillo::intake
