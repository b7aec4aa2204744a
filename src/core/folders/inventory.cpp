#include "core/folders/inventory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "core/util/system_error.h"

namespace quillo::folders {

Error folderError(const std::string& path, int errnoValue) {
  return folderError("「" + path + "」" + chineseSystemErrorText(errnoValue));
}

Error folderError(const std::string& reason) { return fail("无法完整读取文件夹：" + reason); }

Result<FolderRoot> FolderRoot::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return folderError(path, errno);
  return FolderRoot(fd, path);
}

FolderRoot::FolderRoot(FolderRoot&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FolderRoot& FolderRoot::operator=(FolderRoot&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

std::string FolderRoot::pathOf(const std::string& relative) const {
  if (relative.empty()) return path_;
  if (!path_.empty() && path_.back() == '/') return path_ + relative;
  return path_ + "/" + relative;
}

FolderRoot::~FolderRoot() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

struct DirCloser {
  DIR* dir;
  ~DirCloser() { ::closedir(dir); }
};

ItemKind kindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return ItemKind::Directory;
  if (S_ISREG(mode)) return ItemKind::File;
  if (S_ISLNK(mode)) return ItemKind::Link;
  return ItemKind::Other;
}

// The entry's own kind and size. The directory listing's type saves a status query for
// directories, links and special files; regular files need one for their size, and
// filesystems that report no type get one too.
Result<Item> describeEntry(const FolderRoot& root, const std::string& path, int dirFd,
                           const dirent& entry) {
  switch (entry.d_type) {
    case DT_DIR:
      return Item{ItemKind::Directory, 0};
    case DT_LNK:
      return Item{ItemKind::Link, 0};
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return Item{ItemKind::Other, 0};
    default:
      break;
  }
  struct stat info {};
  if (::fstatat(dirFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return folderError(root.pathOf(path), errno);
  }
  const ItemKind kind = kindOfMode(info.st_mode);
  return Item{kind, kind == ItemKind::File ? static_cast<std::uint64_t>(info.st_size) : 0};
}

}  // namespace

Result<Inventory> takeInventory(const FolderRoot& root) {
  Inventory inventory;
  std::vector<std::string> pending{""};  // relative paths of directories still to list
  while (!pending.empty()) {
    const std::string directory = std::move(pending.back());
    pending.pop_back();

    // O_NOFOLLOW: a sub-directory swapped for a link after it was typed is refused rather
    // than walked into.
    const int fd = ::openat(root.fd(), directory.empty() ? "." : directory.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return folderError(root.pathOf(directory), errno);
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      const int err = errno;
      ::close(fd);
      return folderError(root.pathOf(directory), err);
    }
    DirCloser closer{dir};

    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) {
        if (errno != 0) return folderError(root.pathOf(directory), errno);
        break;
      }
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;

      std::string path =
          directory.empty() ? std::string(entry->d_name) : directory + "/" + entry->d_name;
      auto item = describeEntry(root, path, ::dirfd(dir), *entry);
      if (!item) return Error{item.error()};
      if (item->kind == ItemKind::Directory) pending.push_back(path);
      inventory.emplace_back(std::move(path), item.value());
    }
  }
  // Sorting once at the end costs less than keeping a tree ordered during the walk: one
  // allocation per path instead of two, and the rows are read in order afterwards anyway.
  std::sort(inventory.begin(), inventory.end(),
            [](const auto& a, const auto& b) { return ComponentLess{}(a.first, b.first); });
  return inventory;
}

}  // namespace quillo::folders
