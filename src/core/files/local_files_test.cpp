/*
 * Tests readLocalFile, inspectPaths and resolvePreviewTarget in a scratch directory under /tmp
 * that is made for each test and removed afterwards. write() creates a file with the exact bytes
 * given and returns its path. The table cases pair each input with the exact user text expected;
 * an empty error means the read must succeed.
 */
#include "core/files/local_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace quillo::files {
namespace {

namespace fs = std::filesystem;

class LocalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quillo-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string write(const std::string& name, const std::string& content) {
    const auto path = root_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  fs::path root_;
};

TEST_F(LocalFilesTest, ReadsWholeFileIncludingNulBytesAndEmptyFiles) {
  // Built with an explicit length so the NUL byte is kept; the 0xff byte shows that the bytes come
  // back raw, not decoded as UTF-8.
  const std::string content("a\0b\xff\n", 5);
  auto bytes = readLocalFile(write("data.bin", content));
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content);

  auto empty = readLocalFile(write("empty.txt", ""));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

TEST_F(LocalFilesTest, ReadFailuresCarryTheSystemErrorText) {
  auto missing = readLocalFile((root_ / "nope.txt").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "无法读取文件：No such file or directory (os error 2)");

  // The directory opens read-only, and the fstat check then yields the EISDIR system text rather
  // than the not-a-regular-file message.
  auto folder = readLocalFile(root_.string());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "无法读取文件：Is a directory (os error 21)");
}

TEST_F(LocalFilesTest, ReadsOnlyRegularFilesAndStopsAtTheBound) {
  const auto pipe = (root_ / "pipe.txt").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // open follows the link, so the descriptor sees the pipe; the message names the link's own last
  // part because the name comes from the path as given.
  fs::create_symlink(pipe, root_ / "link-to-pipe");
  // In the over cases, five.txt reports 5 bytes, above 4, and is refused before any read; 4 is no
  // multiple of 1 MiB, so the limit is shown in bytes. In the MB case, 1048577 bytes exceed 1 <<
  // 20, an exact MiB, which is shown as 1 MB.
  struct Case {
    const char* reason;
    std::string path;
    std::uint64_t maxBytes;
    std::string error;  // empty: read whole
  } cases[] = {
      // A pipe without a writer would block the read for ever.
      {"named pipe", pipe, kMaxLocalFileBytes, "无法读取文件：「pipe.txt」不是普通文件"},
      {"link to a pipe", (root_ / "link-to-pipe").string(), kMaxLocalFileBytes,
       "无法读取文件：「link-to-pipe」不是普通文件"},
      // Endless: would fill memory.
      {"endless device", "/dev/zero", kMaxLocalFileBytes, "无法读取文件：「zero」不是普通文件"},
      {"at the bound", write("four.txt", "1234"), 4, ""},
      {"one byte over", write("five.txt", "12345"), 4,
       "无法读取文件：「five.txt」大于读取上限 4 字节"},
      {"over a bound in MB", write("big.txt", std::string((1 << 20) + 1, 'x')), 1 << 20,
       "无法读取文件：「big.txt」大于读取上限 1 MB"},
      // A system file that reports no size is still read only up to the bound.
      {"sizeless system file", "/proc/self/maps", 16, "无法读取文件：「maps」大于读取上限 16 字节"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // /proc/self/maps reports size 0, so the buffer starts at 1 byte. After that byte it grows by
    // the smaller of 16 (bound plus 1 minus used) and 64 KiB, to 17 bytes. Once a read brings the
    // count to 17, past 16, the read fails with the bound message.
    auto bytes = readLocalFile(c.path, c.maxBytes);
    if (c.error.empty()) {
      ASSERT_TRUE(bytes.ok()) << bytes.error();
      // Each success case is a file of exactly its bound: four.txt has 4 bytes and a bound of 4,
      // is read into a 5-byte buffer whose last read returns 0, and 4 is not over 4.
      EXPECT_EQ(bytes->size(), c.maxBytes);
    } else {
      ASSERT_FALSE(bytes.ok());
      EXPECT_EQ(bytes.error(), c.error);
    }
  }
}

TEST_F(LocalFilesTest, InspectFollowsLinksAndKeepsOrder) {
  const auto file = write("a.txt", "x");
  fs::create_directory(root_ / "dir");
  fs::create_directory_symlink(root_ / "dir", root_ / "dirlink");
  fs::create_symlink(file, root_ / "filelink");

  // stat follows both links, so the directory link reports directory and the file link reports
  // file, in the order given.
  auto kinds = inspectPaths({(root_ / "dirlink").string(), file, (root_ / "filelink").string(),
                             (root_ / "dir").string()});
  ASSERT_TRUE(kinds.ok());
  EXPECT_EQ(kinds.value(), (std::vector<std::string>{"directory", "file", "file", "directory"}));

  // An empty list succeeds with an empty answer.
  auto none = inspectPaths({});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST_F(LocalFilesTest, InspectFailsWholeCallAtFirstBadPath) {
  const auto pipe = (root_ / "fifo").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const auto file = write("a.txt", "x");
  const auto missing = (root_ / "gone.txt").string();

  struct Case {
    const char* reason;
    std::vector<std::string> paths;
    std::string error;
  } cases[] = {
      {"named pipe", {file, pipe}, "此路径不是普通文件或文件夹：" + pipe},
      {"character device", {"/dev/null"}, "此路径不是普通文件或文件夹：/dev/null"},
      {"missing second path",
       {file, missing},
       "无法检查 " + missing + "：No such file or directory (os error 2)"},
      {"dangling link",
       {(root_ / "dangling").string()},
       "无法检查 " + (root_ / "dangling").string() + "：No such file or directory (os error 2)"},
  };
  // The dangling link only has to exist by the time inspectPaths runs; its target never exists, so
  // stat on the link's path fails with ENOENT.
  fs::create_symlink(root_ / "absent-target", root_ / "dangling");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Each list fails as a whole even when an earlier path is a valid file, and the message names
    // the path that failed.
    auto kinds = inspectPaths(c.paths);
    ASSERT_FALSE(kinds.ok());
    EXPECT_EQ(kinds.error(), c.error);
  }
}

TEST_F(LocalFilesTest, PreviewTargetIsCanonicalRegularFile) {
  const auto file = write("doc.txt", "x");
  fs::create_symlink(file, root_ / "link.txt");
  fs::create_directory(root_ / "sub");

  // realpath removes both the ".." step and the link. The expectation uses fs::canonical because
  // the /tmp directory path itself need not be canonical.
  auto viaLink = resolvePreviewTarget((root_ / "sub" / ".." / "link.txt").string());
  ASSERT_TRUE(viaLink.ok());
  EXPECT_EQ(viaLink.value(), fs::canonical(file).string());

  // A directory resolves but is not a regular file, so it fails the second check.
  auto folder = resolvePreviewTarget((root_ / "sub").string());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "请选择文件");

  // A missing file already fails in realpath and so gets the cannot-be-resolved message.
  auto deleted = resolvePreviewTarget((root_ / "deleted.txt").string());
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error(), "原文件已移动或无法读取");
}

}  // namespace
}  // namespace quillo::files
