#include "core/folders/folder_compare.h"

#include <algorithm>

#include "core/folders/inventory.h"
#include "core/folders/link_target.h"
#include "core/folders/relative_path.h"
#include "core/util/check.h"

namespace quillo::folders {

namespace {

// The roots, the comparer and its buffers, shared by all rows of one comparison.
struct Sides {
  const FolderRoot& left;
  const FolderRoot& right;
  ContentComparer& content;
};

// The status of a path present on both sides; reads link targets and file contents only when
// the kinds alone cannot decide.
Result<EntryStatus> decide(Sides& sides, const std::string& path, const Item& l, const Item& r) {
  if (l.kind == ItemKind::Other || r.kind == ItemKind::Other) return EntryStatus::Unchecked;
  if (l.kind != r.kind) return EntryStatus::Modified;
  switch (l.kind) {
    case ItemKind::Link: {
      auto leftTarget = readLinkTarget(sides.left, path);
      if (!leftTarget) return Error{leftTarget.error()};
      auto rightTarget = readLinkTarget(sides.right, path);
      if (!rightTarget) return Error{rightTarget.error()};
      return sameLinkTarget(leftTarget.value(), rightTarget.value()) ? EntryStatus::Same
                                                                     : EntryStatus::Modified;
    }
    case ItemKind::File: {
      if (l.size != r.size) return EntryStatus::Modified;  // decided without opening either
      auto same = sides.content.sameFile(sides.left, sides.right, path);
      if (!same) return Error{same.error()};
      return same.value() ? EntryStatus::Same : EntryStatus::Modified;
    }
    case ItemKind::Directory:
      return EntryStatus::Same;
    case ItemKind::Other:
      break;
  }
  return EntryStatus::Unchecked;  // unreachable: Other was answered above
}

Result<Unit> appendEntry(std::vector<FolderEntry>& out, const std::string& path, EntryStatus status,
                         const Item* l, const Item* r) {
  if (!isValidUtf8(path)) return folderError("文件名无法转换为 UTF-8");
  // Every listed path exists on at least one side.
  QUILLO_CHECK(l != nullptr || r != nullptr);
  const Item& decisive = r != nullptr ? *r : *l;
  out.push_back(
      {path, status, decisive.kind == ItemKind::Directory,
       l != nullptr && r != nullptr && l->kind == ItemKind::File && r->kind == ItemKind::File});
  return Unit{};
}

}  // namespace

Result<std::vector<FolderEntry>> compareFolders(const std::string& left, const std::string& right,
                                                ReadCounter* counter) {
  auto leftRoot = FolderRoot::open(left);
  if (!leftRoot) return Error{leftRoot.error()};
  auto leftItems = takeInventory(leftRoot.value());
  if (!leftItems) return Error{leftItems.error()};
  auto rightRoot = FolderRoot::open(right);
  if (!rightRoot) return Error{rightRoot.error()};
  auto rightItems = takeInventory(rightRoot.value());
  if (!rightItems) return Error{rightItems.error()};

  ContentComparer content(counter);
  Sides sides{leftRoot.value(), rightRoot.value(), content};
  const ComponentLess less;
  std::vector<FolderEntry> entries;
  entries.reserve(
      std::max(leftItems->size(), rightItems->size()));  // the union has at least this many

  // Both inventories are sorted in the same order: walk them together for the union.
  auto l = leftItems->begin();
  auto r = rightItems->begin();
  while (l != leftItems->end() || r != rightItems->end()) {
    Result<Unit> appended = Unit{};
    if (r == rightItems->end() || (l != leftItems->end() && less(l->first, r->first))) {
      appended = appendEntry(entries, l->first, EntryStatus::Removed, &l->second, nullptr);
      ++l;
    } else if (l == leftItems->end() || less(r->first, l->first)) {
      appended = appendEntry(entries, r->first, EntryStatus::Added, nullptr, &r->second);
      ++r;
    } else {
      auto status = decide(sides, l->first, l->second, r->second);
      if (!status) return Error{status.error()};
      appended = appendEntry(entries, l->first, status.value(), &l->second, &r->second);
      ++l;
      ++r;
    }
    if (!appended) return Error{appended.error()};
  }
  return entries;
}

const char* statusName(EntryStatus status) {
  switch (status) {
    case EntryStatus::Added:
      return "added";
    case EntryStatus::Removed:
      return "removed";
    case EntryStatus::Same:
      return "same";
    case EntryStatus::Modified:
      return "modified";
    case EntryStatus::Unchecked:
      return "unchecked";
  }
  return "unchecked";
}

Json toJson(std::vector<FolderEntry> entries) {
  // Tens of thousands of rows are common: size the containers once instead of growing them.
  Json rows = Json::array();
  rows.get_ref<Json::array_t&>().reserve(entries.size());
  for (auto& entry : entries) {
    Json record = Json::object();
    auto& fields = record.get_ref<Json::object_t&>();
    fields.reserve(4);
    fields.emplace("path", std::move(entry.path));
    fields.emplace("status", statusName(entry.status));
    fields.emplace("directory", entry.directory);
    fields.emplace("filePair", entry.filePair);
    rows.get_ref<Json::array_t&>().push_back(std::move(record));
  }
  return rows;
}

}  // namespace quillo::folders
