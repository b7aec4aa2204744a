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

std::string fileName(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.empty() ? path : name;
}

std::string limitText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
  return std::to_string(bytes) + " 字节";
}

}  // namespace

Result<std::vector<std::uint8_t>> readLocalFile(const std::string& path, std::uint64_t maxBytes) {
  // O_NONBLOCK: opening a pipe without a writer would wait for one; O_NOCTTY: a terminal named
  // by the path must not become ours. Neither changes how a regular file reads.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return readError(errno);
  FdCloser closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return readError(errno);
  if (S_ISDIR(info.st_mode)) return readError(EISDIR);
  if (!S_ISREG(info.st_mode)) return fail("无法读取文件：「" + fileName(path) + "」不是普通文件");
  const auto tooLarge = [&] {
    return fail("无法读取文件：「" + fileName(path) + "」大于读取上限 " + limitText(maxBytes));
  };
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
  if (size > maxBytes) return tooLarge();

  // Read into a buffer of the file's size, growing only if the file turns out longer (it may
  // grow while we read; some system files report no size), so a big file is not copied again.
  constexpr std::size_t kChunk = 1 << 16;
  // One spare byte: the read that finds the end needs room, and must not force a growth. It
  // is also the byte past the bound that tells a file grown beyond it.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      const std::uint64_t room = maxBytes + 1 - used;  // used <= maxBytes here
      bytes.resize(used + static_cast<std::size_t>(
                              std::min<std::uint64_t>(room, std::max(kChunk, bytes.size() / 2))));
    }
    const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return readError(errno);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
    if (used > maxBytes) return tooLarge();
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
