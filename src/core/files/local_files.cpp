#include "core/files/local_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "core/util/system_error.h"

namespace quillo::files {

namespace {

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

Error readError(int err) { return fail("无法读取文件：" + systemErrorText(err)); }

}  // namespace

Result<std::vector<std::uint8_t>> readLocalFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return readError(errno);
  FdCloser closer{fd};

  // Read into a buffer of the file's size, growing only if the file turns out longer (it may
  // grow while we read; special files report no size), so a big file is not copied again.
  struct stat info {};
  std::size_t expected = 0;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    expected = static_cast<std::size_t>(info.st_size);
  }
  constexpr std::size_t kChunk = 1 << 16;
  // One spare byte: the read that finds the end needs room, and must not force a growth.
  std::vector<std::uint8_t> bytes(expected + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() + std::max(kChunk, bytes.size() / 2));
    const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return readError(errno);  // EISDIR for a folder
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  return bytes;
}

Result<std::vector<std::string>> inspectPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> kinds;
  kinds.reserve(paths.size());
  for (const auto& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      return fail("无法检查 " + path + "：" + systemErrorText(errno));
    }
    if (S_ISDIR(info.st_mode)) {
      kinds.emplace_back("directory");
    } else if (S_ISREG(info.st_mode)) {
      kinds.emplace_back("file");
    } else {
      return fail("此路径不是普通文件或文件夹：" + path);
    }
  }
  return kinds;
}

Result<std::string> resolvePreviewTarget(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return fail("原文件已移动或无法读取");
  struct stat info {};
  if (::stat(resolved.get(), &info) != 0 || !S_ISREG(info.st_mode)) return fail("请选择文件");
  return std::string(resolved.get());
}

}  // namespace quillo::files
