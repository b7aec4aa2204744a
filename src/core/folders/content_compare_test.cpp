/*
 * Tests the descriptor-level comparison on real files written into a fresh temporary folder. Each
 * case opens both files and calls sameContent directly, so unequal sizes reach the byte loop, as
 * after a file changed. Counters show reading stops at the first differing step, and a directory
 * descriptor produces a read error.
 */
#include "core/folders/content_compare.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillo::folders {
namespace {

namespace fs = std::filesystem;

class ContentCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X characters in place, so the array holds the created folder's path
    // afterwards.
    char pattern[] = "/tmp/quillo-content-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Compares two files given by content through the descriptor-level entry point, which
  // takes no sizes: this is how a file that changed after the walk is met.
  Result<bool> compare(const std::string& left, const std::string& right, ReadCounter* counter) {
    const int leftFd = openWith("left", left);
    const int rightFd = openWith("right", right);
    ContentComparer comparer(counter);
    auto same = comparer.sameContent(leftFd, rightFd, "left", "right");
    ::close(leftFd);
    ::close(rightFd);
    return same;
  }

  int openWith(const std::string& name, const std::string& content) {
    const auto path = root_ / name;
    // The temporary stream is flushed and closed at the end of this statement, before the file is
    // opened for reading.
    std::ofstream(path, std::ios::binary) << content;
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }

  fs::path root_;
};

TEST_F(ContentCompareTest, DecidesByEveryByteAcrossSteps) {
  // Three full steps plus 17 bytes, so the final read of each file is a short one.
  const std::string big(3 * kCompareStep + 17, 'q');
  std::string lastByte = big;
  lastByte.back() = 'r';
  std::string acrossStep = big;
  acrossStep[kCompareStep] = 'r';  // first byte of the second step

  struct Case {
    const char* reason;
    std::string left;
    std::string right;
    bool same;
  } cases[] = {
      {"two empty files", "", "", true},
      {"equal multi-step files", big, big, true},
      {"only the last byte differs", big, lastByte, false},
      {"difference at a step boundary", big, acrossStep, false},
      {"right file grew past the left end", "abc", "abcd", false},
      {"right file ends early", "abcd", "abc", false},
      {"right file grew by one byte after a full step", big, big + "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    auto same = compare(c.left, c.right, nullptr);
    ASSERT_TRUE(same.ok()) << same.error();
    EXPECT_EQ(same.value(), c.same);
  }
}

TEST_F(ContentCompareTest, ReadsInFixedStepsAndStopsAtFirstDifference) {
  const std::string left(8 * kCompareStep, 'q');
  std::string right = left;
  right[kCompareStep + 5] = 'r';  // inside the second step

  ReadCounter counter;
  auto same = compare(left, right, &counter);
  ASSERT_TRUE(same.ok());
  EXPECT_FALSE(same.value());
  // Left reads ask for a full step; right reads ask only for what the left read returned, so no
  // request exceeds one step.
  EXPECT_EQ(counter.largestRequest, kCompareStep);
  // Two steps of each file, then no more: the remaining six steps are never read.
  EXPECT_EQ(counter.bytesRead, 4 * kCompareStep);
}

TEST_F(ContentCompareTest, ReadFailureCarriesSystemText) {
  const int leftFd = openWith("left", "abc");
  // Opening a directory read-only succeeds; reading it fails with error 21, which surfaces after
  // the left file has yielded its three bytes, so the message names the right path.
  const int dirFd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ContentComparer comparer;
  auto same = comparer.sameContent(leftFd, dirFd, "left", root_.string());
  ::close(leftFd);
  ::close(dirFd);
  ASSERT_FALSE(same.ok());
  EXPECT_EQ(same.error(), "无法完整读取文件夹：「" + root_.string() + "」是文件夹 (os error 21)");
}

}  // namespace
}  // namespace quillo::folders
