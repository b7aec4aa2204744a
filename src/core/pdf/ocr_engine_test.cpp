#include "core/pdf/ocr_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/pdf/read_pages.h"
#include "core/pdf/test_pdfs.h"

namespace quillo::pdf {
namespace {

using namespace std::chrono_literals;

int threadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

// A gate a request's work waits at, holding the queue until it is opened.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false, open = false;

  Result<Unit> hold() {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
    return Unit{};
  }
  void waitEntered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

// Requests from several handles run one at a time in request order; one given up while it
// waits leaves the queue at once instead of keeping its place.
TEST(OcrQueue, OneAtATimeInOrderAndGivingUpReleasesTheQueue) {
  OcrHandle first({}), second({}), third({});
  Gate gate;
  std::vector<std::string> ran;
  std::mutex ranMutex;
  auto note = [&](const char* who) {
    std::lock_guard lock(ranMutex);
    ran.emplace_back(who);
  };

  auto holding = std::async(std::launch::async, [&] {
    return first.run("", nullptr, [&](OcrSession&) {
      note("first");
      return gate.hold();
    });
  });
  gate.waitEntered();

  std::atomic<bool> giveUp{false};
  auto abandoned = std::async(std::launch::async, [&] {
    return second.run("", &giveUp, [&](OcrSession&) -> Result<Unit> {
      note("second");
      return Unit{};
    });
  });
  std::this_thread::sleep_for(50ms);  // queued behind the first
  auto later = std::async(std::launch::async, [&] {
    return third.run("", nullptr, [&](OcrSession&) -> Result<Unit> {
      note("third");
      return Unit{};
    });
  });

  giveUp = true;
  // The abandoned request answers while the first still holds the engine.
  ASSERT_EQ(abandoned.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(abandoned.get().ok());
  EXPECT_EQ(later.wait_for(100ms), std::future_status::timeout);

  gate.release();
  EXPECT_TRUE(holding.get().ok());
  EXPECT_TRUE(later.get().ok());
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
}

// A page recognised with Tesseract's own parallel loops held to the calling thread: no OpenMP
// team is started (its threads would outlive the recognition).
TEST(OcrEngine, RecognitionStartsNoThreads) {
  const auto bytes = testing::drawPdf({[](cairo_t* cr) {
    testing::pasteTextPicture(cr, 0, 0, testing::kPageWidth, 200, {"Threads held to one"}, 24);
  }});
  // The engine is created (and its data read) before counting.
  OcrHandle keep({});
  ASSERT_TRUE(keep.run("", nullptr, [](OcrSession&) -> Result<Unit> { return Unit{}; }).ok());
  const int before = threadCount();
  auto pages = readPdfPages(bytes, "threads.pdf", {});
  ASSERT_TRUE(pages.ok());
  EXPECT_EQ(pages->front().record.ocr, kOcrRecognized);
  EXPECT_EQ(threadCount(), before);
}

// An engine that cannot be created fails every request until the last handle closes, and the
// page keeps its native lines; the next handle tries again.
TEST(OcrEngine, FailedCreationIsRememberedUntilTheLastHandleCloses) {
  const auto bytes = testing::drawPdf({[](cairo_t* cr) {
    testing::showText(cr, 72, 100, "Native line");
    testing::pasteTextPicture(cr, 72, 200, 420, 80, {"Pasted screenshot words"}, 24);
  }});
  const char* old = std::getenv("TESSDATA_PREFIX");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  const auto empty = std::filesystem::temp_directory_path() / "quillo-no-tessdata";
  std::filesystem::create_directories(empty);
  auto restore = [&] {
    if (saved) {
      setenv("TESSDATA_PREFIX", saved->c_str(), 1);
    } else {
      unsetenv("TESSDATA_PREFIX");
    }
  };
  auto nothing = [](OcrSession&) -> Result<Unit> { return Unit{}; };
  {
    setenv("TESSDATA_PREFIX", empty.c_str(), 1);
    OcrHandle holder({});
    EXPECT_FALSE(holder.run("", nullptr, nothing).ok());

    auto pages = readPdfPages(bytes, "mixed.pdf", {});
    ASSERT_TRUE(pages.ok());
    const PageRecord& page = pages->front().record;
    EXPECT_EQ(page.ocr, kOcrFailed);
    EXPECT_EQ(page.lines, std::vector<std::string>{"Native line"});
    EXPECT_EQ(pages->front().layout.size(), 1u);
    EXPECT_EQ(pageTextSource(page), "原生文字层 + 本机 OCR（失败）");

    restore();
    // Still open: the failure stands although the data is back.
    EXPECT_FALSE(holder.run("", nullptr, nothing).ok());
  }
  restore();
  OcrHandle fresh({});
  EXPECT_TRUE(fresh.run("", nullptr, nothing).ok());
}

}  // namespace
}  // namespace quillo::pdf
