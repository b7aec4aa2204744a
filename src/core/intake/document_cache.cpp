#include "core/intake/document_cache.h"

namespace quillo::intake {

void DocumentCache::put(const std::string& versionId, CachedFile file) {
  std::lock_guard lock(mutex_);
  files_.insert_or_assign(versionId, std::move(file));
}

std::optional<CachedFile> DocumentCache::get(const std::string& versionId) const {
  std::lock_guard lock(mutex_);
  auto it = files_.find(versionId);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

std::size_t DocumentCache::release(const std::vector<std::string>& versionIds) {
  std::lock_guard lock(mutex_);
  std::size_t released = 0;
  for (const auto& id : versionIds) released += files_.erase(id);
  return released;
}

std::size_t DocumentCache::releaseOwner(const std::string& owner) {
  std::lock_guard lock(mutex_);
  return std::erase_if(files_, [&owner](const auto& entry) { return entry.second.owner == owner; });
}

void DocumentCache::clear() {
  std::lock_guard lock(mutex_);
  files_.clear();
}

std::size_t DocumentCache::size() const {
  std::lock_guard lock(mutex_);
  return files_.size();
}

}  // namespace quillo::intake
