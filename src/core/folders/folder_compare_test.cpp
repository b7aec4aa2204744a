#include "core/folders/folder_compare.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace quillo::folders {
namespace {

namespace fs = std::filesystem;

// One row as text, so a mismatch prints the whole list readably.
std::string row(const std::string& path, const char* status, bool directory, bool filePair) {
  return path + " " + status + (directory ? " dir" : "") + (filePair ? " pair" : "");
}

std::vector<std::string> rows(const std::vector<FolderEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries)
    out.push_back(row(e.path, statusName(e.status), e.directory, e.filePair));
  return out;
}

class FolderCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quillo-folders-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directory(root_ / "A");
    fs::create_directory(root_ / "B");
  }
  void TearDown() override {
    // Restore search permission on anything a test locked, so the tree can be removed.
    for (auto it = fs::recursive_directory_iterator(root_);
         it != fs::recursive_directory_iterator(); ++it) {
      if (!it->is_symlink() && it->is_directory()) ::chmod(it->path().c_str(), 0755);
    }
    fs::remove_all(root_);
  }

  fs::path at(const std::string& relative) { return root_ / relative; }
  void file(const std::string& relative, const std::string& content) {
    fs::create_directories(at(relative).parent_path());
    std::ofstream(at(relative), std::ios::binary) << content;
  }
  void dir(const std::string& relative) { fs::create_directories(at(relative)); }
  void link(const std::string& target, const std::string& relative) {
    fs::create_directories(at(relative).parent_path());
    fs::create_symlink(target, at(relative));
  }
  void fifo(const std::string& relative) {
    fs::create_directories(at(relative).parent_path());
    ASSERT_EQ(::mkfifo(at(relative).c_str(), 0644), 0);
  }

  Result<std::vector<FolderEntry>> compare(ReadCounter* counter = nullptr) {
    return compareFolders(at("A").string(), at("B").string(), counter);
  }

  // Runs `run` in a child process that holds no privilege to read past permissions (as
  // root, it becomes the unprivileged user first) and answers what `run` printed: the tests
  // run as root here, and root reads any folder or file whatever its mode.
  std::string withoutPrivileges(const std::function<std::string()>& run) {
    // The tree must be reachable for the unprivileged user; the locked parts are chosen
    // by each test.
    ::chmod(root_.c_str(), 0755);
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      bool dropped = true;
      if (::geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
      }
      const std::string text = dropped ? run() : "could not drop privileges";
      const ssize_t written = ::write(fds[1], text.data(), text.size());
      ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, got);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
  }

  fs::path root_;
};

TEST_F(FolderCompareTest, EmptyAndIdenticalFolders) {
  auto none = compare();
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_TRUE(none->empty());

  for (const char* side : {"A", "B"}) {
    const std::string s = side;
    file(s + "/doc.txt", "same words");
    file(s + "/sub/deep/x.bin", std::string("\0\1\2", 3));
    link("doc.txt", s + "/alias");
  }
  auto same = compare();
  ASSERT_TRUE(same.ok()) << same.error();
  EXPECT_EQ(rows(same.value()),
            (std::vector<std::string>{
                row("alias", "same", false, false), row("doc.txt", "same", false, true),
                row("sub", "same", true, false), row("sub/deep", "same", true, false),
                row("sub/deep/x.bin", "same", false, true)}));
}

TEST_F(FolderCompareTest, EveryStatusRuleOnOneTree) {
  // removed / added, and a whole sub-folder only in B (the folder first, then its contents)
  file("A/gone.txt", "x");
  file("B/new/inner/n.txt", "n");
  // a folder on both sides is `same` even when its contents differ
  file("A/both/left-only.txt", "l");
  dir("B/both");
  // component order: "a", "a/b", "a-b"
  file("A/a/b", "1");
  file("B/a/b", "1");
  file("A/a-b", "1");
  file("B/a-b", "1");
  // file in A, folder of the same name in B; folder in A, file in B
  file("A/shape", "f");
  dir("B/shape");
  dir("A/shape2");
  file("B/shape2", "f");
  // equal size, only the last byte differs; different sizes
  file("A/last.txt", "abcdef");
  file("B/last.txt", "abcdeg");
  file("A/size.txt", "abc");
  file("B/size.txt", "abcd");
  // links: same target spelled differently, different targets, link against file
  link("t//u/", "A/link-same");
  link("t/u", "B/link-same");
  link("t/u", "A/link-diff");
  link("t/v", "B/link-diff");
  file("A/link-vs-file", "x");
  link("x", "B/link-vs-file");
  link("x", "A/file-vs-link");
  file("B/file-vs-link", "x");
  // a link to its own folder is listed, never walked
  link("..", "A/loop");
  link("..", "B/loop");
  // named pipes: against a file, on both sides, and one-sided
  file("A/pipe", "x");
  fifo("B/pipe");
  fifo("A/pipes");
  fifo("B/pipes");
  fifo("B/pipe-new");
  // hidden files and bookkeeping files are rows like any other
  file("A/.hidden", "h");
  file("B/.hidden", "H");
  file("B/.DS_Store", "bookkeeping");

  auto entries = compare();
  ASSERT_TRUE(entries.ok()) << entries.error();
  EXPECT_EQ(rows(entries.value()), (std::vector<std::string>{
                                       row(".DS_Store", "added", false, false),
                                       row(".hidden", "modified", false, true),
                                       row("a", "same", true, false),
                                       row("a/b", "same", false, true),
                                       row("a-b", "same", false, true),
                                       row("both", "same", true, false),
                                       row("both/left-only.txt", "removed", false, false),
                                       row("file-vs-link", "modified", false, false),
                                       row("gone.txt", "removed", false, false),
                                       row("last.txt", "modified", false, true),
                                       row("link-diff", "modified", false, false),
                                       row("link-same", "same", false, false),
                                       row("link-vs-file", "modified", false, false),
                                       row("loop", "same", false, false),
                                       row("new", "added", true, false),
                                       row("new/inner", "added", true, false),
                                       row("new/inner/n.txt", "added", false, false),
                                       row("pipe", "unchecked", false, false),
                                       row("pipe-new", "added", false, false),
                                       row("pipes", "unchecked", false, false),
                                       row("shape", "modified", true, false),
                                       row("shape2", "modified", false, false),
                                       row("size.txt", "modified", false, true),
                                   }));
}

TEST_F(FolderCompareTest, AnswersTheRecordFields) {
  file("A/x.txt", "1");
  file("B/x.txt", "2");
  auto entries = compare();
  ASSERT_TRUE(entries.ok());
  EXPECT_EQ(dumpCompact(toJson(entries.value())),
            R"([{"path":"x.txt","status":"modified","directory":false,"filePair":true}])");
}

TEST_F(FolderCompareTest, OpensOnlyEqualSizeFiles) {
  file("A/short.bin", std::string(10, 'a'));
  file("B/short.bin", std::string(200000, 'a'));
  file("A/equal.bin", std::string(200000, 'a'));
  file("B/equal.bin", std::string(200000, 'a'));

  ReadCounter counter;
  auto entries = compare(&counter);
  ASSERT_TRUE(entries.ok()) << entries.error();
  EXPECT_EQ(entries->at(0).status, EntryStatus::Same);      // equal.bin
  EXPECT_EQ(entries->at(1).status, EntryStatus::Modified);  // short.bin
  EXPECT_EQ(counter.filesOpened, 2u);                       // the equal pair only
  EXPECT_EQ(counter.bytesRead, 2u * 200000u);
  EXPECT_EQ(counter.largestRequest, kCompareStep);
}

TEST_F(FolderCompareTest, UnreadableFilesOfDifferentSizeAreNeverOpened) {
  file("A/secret.txt", "short");
  file("B/secret.txt", "much longer");
  ::chmod(at("A/secret.txt").c_str(), 0);
  ::chmod(at("B/secret.txt").c_str(), 0);
  const std::string left = at("A").string(), right = at("B").string();
  const std::string answer = withoutPrivileges([&] {
    auto entries = compareFolders(left, right);
    return entries ? rows(entries.value()).at(0) : entries.error();
  });
  EXPECT_EQ(answer, row("secret.txt", "modified", false, true));
}

TEST_F(FolderCompareTest, FailuresAnswerOneTextAndNoRows) {
  file("A/plain.txt", "x");
  file("B/plain.txt", "x");
  struct Case {
    const char* reason;
    std::string left;
    std::string right;
    std::string error;
  } cases[] = {
      {"right side names a file", at("A").string(), at("B/plain.txt").string(),
       "无法完整读取文件夹：「" + at("B/plain.txt").string() + "」不是文件夹 (os error 20)"},
      {"left side is missing", at("missing").string(), at("B").string(),
       "无法完整读取文件夹：「" + at("missing").string() + "」文件或文件夹不存在 (os error 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    auto entries = compareFolders(c.left, c.right);
    ASSERT_FALSE(entries.ok());
    EXPECT_EQ(entries.error(), c.error);
  }
}

TEST_F(FolderCompareTest, NameThatIsNotUtf8FailsTheWholeComparison) {
  file("A/fine.txt", "x");
  file("B/caf\xe9.txt", "x");  // Latin-1 é
  auto entries = compare();
  ASSERT_FALSE(entries.ok());
  EXPECT_EQ(entries.error(), "无法完整读取文件夹：文件名无法转换为 UTF-8");
}

TEST_F(FolderCompareTest, UnreadableSubFolderOrFileIsNamedInChinese) {
  file("A/locked/inside.txt", "x");
  dir("B/locked");
  file("A/sealed.txt", "same");
  file("B/sealed.txt", "same");
  const std::string left = at("A").string(), right = at("B").string();
  auto run = [&] {
    auto entries = compareFolders(left, right);
    return entries ? std::string("no error") : entries.error();
  };

  ::chmod(at("A/locked").c_str(), 0);
  EXPECT_EQ(withoutPrivileges(run),
            "无法完整读取文件夹：「" + left + "/locked」没有访问权限 (os error 13)");

  // Equal sizes must be read, so a file that cannot be opened fails the comparison too.
  ::chmod(at("A/locked").c_str(), 0755);
  ::chmod(at("B/sealed.txt").c_str(), 0);
  EXPECT_EQ(withoutPrivileges(run),
            "无法完整读取文件夹：「" + right + "/sealed.txt」没有访问权限 (os error 13)");
}

}  // namespace
}  // namespace quillo::folders
