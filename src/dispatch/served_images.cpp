/*
 * Keeps served pictures in one process-wide map from random id to bytes and content type, guarded
 * by a single mutex. Two indexes decide when an id goes. Per owner, a queue of plain images is
 * capped at kServedImagesPerWindow. Per version and key, version files and drawings stay until
 * their version or window is released. servedImage looks only in the id map.
 */
#include "dispatch/served_images.h"

#include <deque>
#include <map>
#include <mutex>
#include <random>

namespace quillo::dispatch {
namespace {

struct Store {
  std::mutex mutex;
  std::map<std::string, ServedImage> images;
  std::map<std::string, std::deque<std::string>> idsByOwner;  // oldest first
  struct VersionImage {
    std::string id;
    std::string owner;
  };
  // Pictures living as long as a held version, by version id and key: the version's own file
  // (key "") and the drawings made from it.
  std::map<std::string, std::map<std::string, VersionImage>> byVersion;
};

Store& store() {
  static Store instance;
  return instance;
}

// 128 bits from the system's random source, as 32 hex digits.
std::string randomId() {
  // The device is shared by every caller, so draws are serialised by their own mutex, separate
  // from the store's.
  static std::mutex mutex;
  static std::random_device device;
  std::lock_guard lock(mutex);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  // Four 32-bit draws, each written as eight hex digits from the top nibble down, give 32 digits.
  for (int word = 0; word < 4; ++word) {
    const std::uint32_t bits = device();
    for (int shift = 28; shift >= 0; shift -= 4) id.push_back(kHex[(bits >> shift) & 15]);
  }
  return id;
}

}  // namespace

std::string serveImage(std::vector<std::uint8_t> bytes, std::string contentType,
                       const std::string& owner) {
  const std::string id = randomId();
  auto& s = store();
  std::lock_guard lock(s.mutex);
  s.images[id] = {std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)),
                  std::move(contentType)};
  auto& ids = s.idsByOwner[owner];
  ids.push_back(id);
  // With the cap of 8, a ninth image for one owner erases the oldest id from both the queue and
  // the map.
  while (ids.size() > kServedImagesPerWindow) {
    s.images.erase(ids.front());
    ids.pop_front();
  }
  return kImageRoutePrefix + id;
}

std::string serveVersionDrawing(const std::string& versionId, const std::string& key,
                                std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                std::string contentType, const std::string& owner) {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  // operator[] creates an empty entry on first use; its empty id means nothing was served yet.
  auto& entry = s.byVersion[versionId][key];
  if (!entry.id.empty()) {
    const auto it = s.images.find(entry.id);
    // Only the same shared bytes pointer, not merely equal content, keeps the existing path.
    if (it != s.images.end() && it->second.bytes == bytes) return kImageRoutePrefix + entry.id;
    s.images.erase(entry.id);
  }
  // A fresh id is used each time, so a page that cached the old path never sees different bytes
  // under it.
  entry = {randomId(), owner};
  s.images[entry.id] = {std::move(bytes), std::move(contentType)};
  return kImageRoutePrefix + entry.id;
}

std::string serveVersionImage(const std::string& versionId,
                              std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                              std::string contentType, const std::string& owner) {
  return serveVersionDrawing(versionId, "", std::move(bytes), std::move(contentType), owner);
}

void releaseVersionImages(const std::vector<std::string>& versionIds) {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  for (const auto& versionId : versionIds) {
    const auto it = s.byVersion.find(versionId);
    if (it == s.byVersion.end()) continue;
    for (const auto& [key, image] : it->second) s.images.erase(image.id);
    s.byVersion.erase(it);
  }
}

std::optional<ServedImage> servedImage(const std::string& path) {
  const std::string prefix = kImageRoutePrefix;
  if (path.rfind(prefix, 0) != 0) return std::nullopt;
  auto& s = store();
  std::lock_guard lock(s.mutex);
  const auto it = s.images.find(path.substr(prefix.size()));
  if (it == s.images.end()) return std::nullopt;
  return it->second;
}

void releaseWindowImages(const std::string& owner) {
  auto& s = store();
  std::lock_guard lock(s.mutex);
  for (auto& [versionId, images] : s.byVersion) {
    // The window's version entries are erased from both maps, and versions left with no entries
    // are then dropped.
    std::erase_if(images, [&s, &owner](const auto& entry) {
      if (entry.second.owner != owner) return false;
      s.images.erase(entry.second.id);
      return true;
    });
  }
  std::erase_if(s.byVersion, [](const auto& entry) { return entry.second.empty(); });
  const auto it = s.idsByOwner.find(owner);
  if (it == s.idsByOwner.end()) return;
  for (const auto& id : it->second) s.images.erase(id);
  s.idsByOwner.erase(it);
}

}  // namespace quillo::dispatch
