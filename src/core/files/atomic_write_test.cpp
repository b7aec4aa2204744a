/*
 * Exercises writeTextFileAtomic in a fresh directory for each test: creation and replacement,
 * names at the file system's length limit, kept permission bits, writes through a symbolic link,
 * and the error text of each failure. entries() lists the directory so each test can prove that no
 * hidden temporary file survived. Its order is unspecified, so it is only compared with one-name
 * lists.
 */
#include "core/files/atomic_write.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quillo::files {
namespace {

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "atomic_write_XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the name of the
    // created directory.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The failure test makes the directory read-only and may stop at an assertion before restoring
    // it; the removal needs write permission to succeed.
    chmod(dir_.c_str(), 0700);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
  }
  std::string dir_;
};

TEST_F(AtomicWrite, CreatesAndReplacesWithoutLeavingTemporaryFiles) {
  const std::string target = path("审阅报告.md");
  ASSERT_TRUE(writeTextFileAtomic(target, "第一版\n"));
  EXPECT_EQ(read(target), "第一版\n");
  // An empty text must still replace the file, which shows the content is neither appended nor
  // skipped.
  ASSERT_TRUE(writeTextFileAtomic(target, ""));
  EXPECT_EQ(read(target), "") << "an empty text replaces the old content";
  EXPECT_EQ(entries(), std::vector<std::string>{"审阅报告.md"});
}

TEST_F(AtomicWrite, TargetNamesNearTheNameLimitStillGetATemporaryFile) {
  // 84 three-byte characters and ".md": 255 bytes, the longest name the file system takes.
  std::string name;
  // 84 times three bytes plus three is 255. The second write replaces an existing file of that
  // length, so both the create path and the replace path need the shortened temporary name.
  for (int i = 0; i < 84; ++i) name += "审";
  name += ".md";
  ASSERT_EQ(name.size(), 255u);
  ASSERT_TRUE(writeTextFileAtomic(path(name), "x"));
  ASSERT_TRUE(writeTextFileAtomic(path(name), "y"));
  EXPECT_EQ(read(path(name)), "y");
  EXPECT_EQ(entries(), std::vector<std::string>{name});
}

TEST_F(AtomicWrite, KeepsThePermissionsOfAnExistingFile) {
  const std::string target = path("r.html");
  ASSERT_TRUE(writeTextFileAtomic(target, "old"));
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(writeTextFileAtomic(target, "new"));
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(AtomicWrite, WritesThroughASymbolicLink) {
  const std::string real = path("real.md");
  const std::string link = path("link.md");
  ASSERT_TRUE(writeTextFileAtomic(real, "old"));
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(writeTextFileAtomic(link, "new"));
  EXPECT_EQ(read(real), "new");
  struct stat info {};
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link itself stays a link";
}

TEST_F(AtomicWrite, FailuresLeaveTheExistingFileAndNoTemporaryFile) {
  const std::string target = path("keep.md");
  ASSERT_TRUE(writeTextFileAtomic(target, "precious"));

  if (geteuid() != 0) {  // root ignores directory permissions
    // Without write permission on the directory the temporary file cannot be created, so the write
    // fails before the target is touched.
    ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
    const auto denied = writeTextFileAtomic(target, "lost?");
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error(), "Permission denied (os error 13)");
    ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
    EXPECT_EQ(read(target), "precious");
  }

  const auto missingDir = writeTextFileAtomic(path("no/such/dir/r.md"), "x");
  ASSERT_FALSE(missingDir);
  EXPECT_EQ(missingDir.error(), "No such file or directory (os error 2)");

  // A path through a regular file fails with ENOTDIR, and the directory itself is refused with
  // EISDIR before any temporary file is made.
  const auto underAFile = writeTextFileAtomic(path("keep.md/r.md"), "x");
  ASSERT_FALSE(underAFile);
  EXPECT_EQ(underAFile.error(), "Not a directory (os error 20)");

  const auto intoDirectory = writeTextFileAtomic(dir_, "x");
  ASSERT_FALSE(intoDirectory);
  EXPECT_EQ(intoDirectory.error(), "Is a directory (os error 21)");

  // After every failure the original content is intact, and keep.md is the only entry left.
  EXPECT_EQ(read(target), "precious");
  EXPECT_EQ(entries(), std::vector<std::string>{"keep.md"});
}

}  // namespace
}  // namespace quillo::files
