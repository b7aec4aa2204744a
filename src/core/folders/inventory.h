// File: inventory.h
//
// The inventory of one compared folder: every entry anywhere below it, keyed by relative path
// (component order, see relative_path.h), with its own kind and, for regular files, the size.
// Links are never followed, so a link cycle cannot make the walk endless; nothing is skipped
// (hidden names and system bookkeeping files are entries like any other); there is no depth
// limit. Only kind and size are kept per entry.
//
// Failures carry the full user text: "无法完整读取文件夹：「{path}」" + the system error text,
// in Chinese, of the first operation that failed, where {path} is the item it failed on
// (the folder given, or the folder and the relative path joined). No partial inventory is
// answered.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/folders/relative_path.h"
#include "core/util/result.h"

namespace quillo::folders {

// The text of every failure while reading a compared folder: the system refused something
// about `path`, or a reason of our own.
Error folderError(const std::string& path, int errnoValue);
Error folderError(const std::string& reason);

// A compared folder held open by descriptor, so that every later lookup (listing, link
// targets, file contents) is made relative to the same directory.
class FolderRoot {
 public:
  // Opens `path` as a directory (a link to a directory is accepted). A path that names a file
  // fails with the system's text for "not a directory".
  static Result<FolderRoot> open(const std::string& path);

  FolderRoot(FolderRoot&& other) noexcept;
  FolderRoot& operator=(FolderRoot&& other) noexcept;
  FolderRoot(const FolderRoot&) = delete;
  FolderRoot& operator=(const FolderRoot&) = delete;
  ~FolderRoot();

  int fd() const { return fd_; }
  // The folder as given, with `relative` below it when there is one: the path a message names.
  std::string pathOf(const std::string& relative) const;

 private:
  FolderRoot(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

enum class ItemKind {
  Directory,
  File,   // a regular file
  Link,   // a symbolic link to anything; never followed
  Other,  // pipe, socket, device
};

struct Item {
  ItemKind kind = ItemKind::Other;
  std::uint64_t size = 0;  // regular files only
};

// Sorted by relative path in component order; each path once.
using Inventory = std::vector<std::pair<std::string, Item>>;

// Walks the folder depth first, listing each directory and typing each entry without
// following links.
Result<Inventory> takeInventory(const FolderRoot& root);

}  // namespace quillo::folders
