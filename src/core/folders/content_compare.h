// File: content_compare.h
//
// Byte-by-byte comparison of two files that the inventories found to be of equal size. Reads
// go in steps of at most 64 KiB through two buffers allocated once per comparer, and stop at
// the first difference, so memory use does not depend on file size. Files of different sizes
// are decided by their sizes and never reach this stage.
//
// The sizes were taken earlier, so the files may have changed since: whatever bytes are read
// decide, and a right file that ends early or has bytes left over is "not the same". Failures
// to open or read carry "无法完整读取文件夹：「{path}」" + the system error text, naming the file
// that failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/folders/inventory.h"
#include "core/util/result.h"

namespace quillo::folders {

// What the comparison did on disk; lets callers check that unequal sizes open nothing and
// that reading stops at the first difference.
struct ReadCounter {
  std::size_t filesOpened = 0;
  std::uint64_t bytesRead = 0;
  std::size_t largestRequest = 0;  // the most bytes asked of one read call
};

// One step of the comparison: large enough to amortise the read calls, small enough that two
// buffers cost nothing next to the inventory.
inline constexpr std::size_t kCompareStep = 64 * 1024;

class ContentComparer {
 public:
  explicit ContentComparer(ReadCounter* counter = nullptr);

  // Opens the file at relative path `path` below each root and compares the two. Both files
  // are closed in every case.
  Result<bool> sameFile(const FolderRoot& left, const FolderRoot& right, const std::string& path);

  // Compares two open descriptors from their current offsets to the end of the left one; the
  // paths name them in messages.
  Result<bool> sameContent(int leftFd, int rightFd, const std::string& leftPath,
                           const std::string& rightPath);

 private:
  Result<std::size_t> readSome(int fd, std::uint8_t* buffer, std::size_t count,
                               const std::string& path);
  Result<std::size_t> readFull(int fd, std::uint8_t* buffer, std::size_t count,
                               const std::string& path);

  std::vector<std::uint8_t> left_;
  std::vector<std::uint8_t> right_;
  ReadCounter* counter_;
};

}  // namespace quillo::folders
