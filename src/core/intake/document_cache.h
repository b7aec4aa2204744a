// File: document_cache.h
//
// The bytes of every version read, kept in the core under the version id so they cross the
// boundary once: previews, rendering and re-recognition refer to the id. The version's text
// lines are kept beside them, so a comparison can name a version by id instead of sending its
// lines back. Entries live until released by id, or all of a window's at once when it closes.
// A picture version's decoded pixels are kept too, so that comparing a pair does not decode it
// again; they are large, so only the latest read within a byte budget keep theirs (the others
// are decoded again from their bytes when asked). Safe to use from several threads.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/intake/image_decode.h"
#include "core/sheets/sheet.h"
#include "core/util/json.h"

namespace quillo::intake {

struct CachedFile {
  std::string name;
  std::string platformType;  // empty for files read by path
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::string owner;  // label of the window that read it; empty when no window asked
  // The record's `lines` exactly as answered; null when the record has none.
  std::shared_ptr<const std::vector<std::string>> lines;
  // A table version's sheets as the record gave them; null for other families.
  std::shared_ptr<const std::vector<sheets::Sheet>> sheets;
  // A picture version's decoded pixels while within the budget; null otherwise.
  std::shared_ptr<const Bitmap> picture;
  // A paged version's page records as the record gave them (a PDF's `pages`, a deck's
  // `slides`), so a page comparison can name the version by id; null for other families.
  std::shared_ptr<const Json> pages;
  std::string family;  // the record's `family`
};

// Room for the decoded pixels of a pair of the largest pictures read (2 × 60 MP) and more.
inline constexpr std::uint64_t kHeldPictureBytes = std::uint64_t{512} << 20;

class DocumentCache {
 public:
  explicit DocumentCache(std::uint64_t pictureBudget = kHeldPictureBytes)
      : pictureBudget_(pictureBudget) {}

  void put(const std::string& versionId, CachedFile file);
  std::optional<CachedFile> get(const std::string& versionId) const;
  // Replaces the held page list of `versionId` by what `change` makes of it, atomically with
  // respect to other changes; false when the version is not held or holds no pages.
  bool updatePages(const std::string& versionId, const std::function<Json(const Json&)>& change);
  // Answers how many of the ids were held; unknown ids are ignored.
  std::size_t release(const std::vector<std::string>& versionIds);
  // Releases every entry read by the window `owner`; answers how many.
  std::size_t releaseOwner(const std::string& owner);
  void clear();
  std::size_t size() const;

 private:
  // Drops the pixels of the entry `versionId` (if it holds any) from the budget's count.
  void forgetPicture(const std::string& versionId, const CachedFile& file);

  mutable std::mutex mutex_;
  std::map<std::string, CachedFile> files_;
  std::uint64_t pictureBudget_;
  std::uint64_t pictureBytes_ = 0;
  std::deque<std::string> pictureOrder_;  // ids of entries holding pixels, oldest first
};

}  // namespace quillo::intake
