#include "core/folders/content_compare.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillo::folders {

namespace {

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

ContentComparer::ContentComparer(ReadCounter* counter)
    : left_(kCompareStep), right_(kCompareStep), counter_(counter) {}

Result<bool> ContentComparer::sameFile(const FolderRoot& left, const FolderRoot& right,
                                       const std::string& path) {
  // O_NOFOLLOW: the entry was typed as a regular file; if a link has replaced it since, refuse
  // rather than read whatever it points at. O_NONBLOCK keeps a pipe swapped in from blocking
  // the open; it changes nothing for regular files.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  const int leftFd = ::openat(left.fd(), path.c_str(), kFlags);
  if (leftFd < 0) return folderError(left.pathOf(path), errno);
  FdCloser leftCloser{leftFd};
  const int rightFd = ::openat(right.fd(), path.c_str(), kFlags);
  if (rightFd < 0) return folderError(right.pathOf(path), errno);
  FdCloser rightCloser{rightFd};
  if (counter_ != nullptr) counter_->filesOpened += 2;
  return sameContent(leftFd, rightFd, left.pathOf(path), right.pathOf(path));
}

Result<bool> ContentComparer::sameContent(int leftFd, int rightFd, const std::string& leftPath,
                                          const std::string& rightPath) {
  for (;;) {
    auto got = readSome(leftFd, left_.data(), kCompareStep, leftPath);
    if (!got) return Error{got.error()};
    const std::size_t n = got.value();
    if (n == 0) {
      // The left file is done; one more byte on the right means it grew.
      auto extra = readSome(rightFd, right_.data(), 1, rightPath);
      if (!extra) return Error{extra.error()};
      return extra.value() == 0;
    }
    auto matched = readFull(rightFd, right_.data(), n, rightPath);
    if (!matched) return Error{matched.error()};
    if (matched.value() < n) return false;  // the right file ended early
    if (std::memcmp(left_.data(), right_.data(), n) != 0) return false;
  }
}

Result<std::size_t> ContentComparer::readSome(int fd, std::uint8_t* buffer, std::size_t count,
                                              const std::string& path) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, count);
    if (got >= 0) {
      if (counter_ != nullptr) {
        counter_->bytesRead += static_cast<std::uint64_t>(got);
        counter_->largestRequest = std::max(counter_->largestRequest, count);
      }
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) return folderError(path, errno);
  }
}

// Reads until `count` bytes are in or the file ends; answers how many arrived.
Result<std::size_t> ContentComparer::readFull(int fd, std::uint8_t* buffer, std::size_t count,
                                              const std::string& path) {
  std::size_t filled = 0;
  while (filled < count) {
    auto got = readSome(fd, buffer + filled, count - filled, path);
    if (!got) return Error{got.error()};
    if (got.value() == 0) break;
    filled += got.value();
  }
  return filled;
}

}  // namespace quillo::folders
