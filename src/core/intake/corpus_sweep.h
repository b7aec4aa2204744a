// File: corpus_sweep.h
//
// The fixture of the tests that sweep the external corpus of real-world documents, which is not
// part of the repository. The folder is named when the test runs by $QUILLO_CORPUS; the tests
// never look outside the repository on their own. Every such test is named CorpusSweep.* and runs
// under the CTest label `corpus`; when there is no corpus folder it is reported as skipped, with
// the reason on a line of its own that starts with "skipped: " (the test command lists those
// lines). A QUILLO_CORPUS that names no folder fails the test: a mistyped path must not pass as a
// skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quillo::intake {

class CorpusSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const char* chosen = std::getenv("QUILLO_CORPUS");
    if (chosen == nullptr || *chosen == '\0') {
      GTEST_SKIP() << "skipped: no corpus folder (set QUILLO_CORPUS to one)";
    }
    corpus_ = chosen;
    if (!fs::is_directory(corpus_)) GTEST_FAIL() << "QUILLO_CORPUS is not a folder: " << chosen;
  }

  std::filesystem::path corpus_;
};

}  // namespace quillo::intake
