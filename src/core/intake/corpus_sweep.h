// File: corpus_sweep.h
//
// The fixture of the tests that sweep the external corpus of real-world documents, which is not
// part of the repository. The folder is found when the test runs: $QUILLO_CORPUS when set, else
// shared/corpus beside the source tree. Every such test is named CorpusSweep.* and runs under the
// CTest label `corpus`; when there is no corpus folder it is reported as skipped, with the reason
// on a line of its own that starts with "skipped: " (the test command lists those lines).
// A QUILLO_CORPUS that names no folder fails the test: a mistyped path must not pass as a skip.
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
    if (const char* chosen = std::getenv("QUILLO_CORPUS"); chosen != nullptr && *chosen != '\0') {
      corpus_ = chosen;
      if (!fs::is_directory(corpus_)) GTEST_FAIL() << "QUILLO_CORPUS is not a folder: " << chosen;
      return;
    }
    // QUILLO_FIXTURE_DIR is <source>/tests/fixtures; the corpus may sit beside <source>.
    corpus_ = fs::path(QUILLO_FIXTURE_DIR).parent_path().parent_path().parent_path() / "shared" /
              "corpus";
    if (!fs::is_directory(corpus_)) {
      GTEST_SKIP() << "skipped: no corpus folder (set QUILLO_CORPUS, or place one at "
                   << corpus_.lexically_normal().string() << ")";
    }
  }

  std::filesystem::path corpus_;
};

}  // namespace quillo::intake
