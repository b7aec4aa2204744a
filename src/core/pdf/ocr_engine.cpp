/*
 * Runs every OCR request in the process, one at a time, through a single shared Tesseract engine.
 * OcrHandle::run takes a rising request number and queues it under the shared mutex. It waits,
 * checking for cancellation, until that number is at the queue's front, then creates the engine if
 * there is none and no failure is remembered. It drops the lock and passes an OcrSession to the
 * caller's work; the session's recognize sets up the image and rectangle, runs recognition with a
 * cancel callback and groups the word results into lines. Handles count themselves, and the last
 * one to close frees the engine and forgets a failed creation.
 */
#include "core/pdf/ocr_engine.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>

namespace quillo::pdf {

// Only this file defines it; the header forward-declares it, so code that includes the header
// never sees Tesseract's types.
class OcrEngine {
 public:
  tesseract::TessBaseAPI api;
};

namespace {

// Debian's tesseract-ocr-eng and tesseract-ocr-chi-sim install the integer LSTM models here;
// TESSDATA_PREFIX, Tesseract's own setting, names another folder.
constexpr const char* kSystemTessdata = "/usr/share/tesseract-ocr/5/tessdata";
// Init fails unless the folder holds data for both languages.
constexpr const char* kLanguages = "eng+chi_sim";
// How often a request waiting for its turn looks whether it was cancelled.
constexpr auto kCancelPoll = std::chrono::milliseconds(100);

// Every field is read and written only under `mutex`. The request at the queue's front is the only
// one allowed to use `engine`. `creationFailed` keeps a failed creation in effect until `handles`
// drops to zero.
struct Shared {
  std::mutex mutex;
  std::condition_variable turn;
  std::list<std::uint64_t> queue;  // waiting and running requests, oldest first
  std::uint64_t nextRequest = 0;
  int handles = 0;
  std::unique_ptr<OcrEngine> engine;
  bool creationFailed = false;
};

// A function-local static, so it is built once, on first use, even when threads race to reach it.
Shared& shared() {
  static Shared state;
  return state;
}

std::unique_ptr<OcrEngine> createEngine() {
  auto engine = std::make_unique<OcrEngine>();
  const char* prefix = std::getenv("TESSDATA_PREFIX");
  // An empty TESSDATA_PREFIX counts as unset.
  const char* folder = prefix != nullptr && *prefix != '\0' ? prefix : kSystemTessdata;
  engine->api.SetVariable("debug_file", "/dev/null");
  // A null return marks the creation as failed for the caller, which records it in
  // `creationFailed`.
  if (engine->api.Init(folder, kLanguages, tesseract::OEM_LSTM_ONLY) != 0) return nullptr;
  engine->api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
  return engine;
}

// Takes ownership of Tesseract's new[]-allocated UTF-8 buffer: it copies the text, frees the
// buffer, and turns null into "".
std::string takeText(char* text) {
  std::string out = text != nullptr ? text : "";
  delete[] text;
  return out;
}

PixelRect boxAt(tesseract::ResultIterator& it, tesseract::PageIteratorLevel level) {
  int left = 0, top = 0, right = 0, bottom = 0;
  it.BoundingBox(level, &left, &top, &right, &bottom);
  return {left, top, right, bottom};
}

}  // namespace

Result<std::vector<OcrLine>> OcrSession::recognize(const Bitmap& bitmap, double dpi,
                                                   const PixelRect& rect, bool singleGlyph) {
  auto& api = engine_.api;
  // One thread: parallel regions started from this thread stay on it (their num_threads
  // clauses notwithstanding: no level of parallelism is active).
  omp_set_num_threads(1);
  omp_set_max_active_levels(0);
  api.SetPageSegMode(singleGlyph ? tesseract::PSM_SINGLE_CHAR : tesseract::PSM_SINGLE_BLOCK);
  api.SetImage(bitmap.rgb.data(), bitmap.width, bitmap.height, 3, bitmap.width * 3);
  api.SetSourceResolution(static_cast<int>(dpi));
  api.SetRectangle(rect.left, rect.top, rect.width(), rect.height());
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = [](void* flag, int) {
    return flag != nullptr && static_cast<const std::atomic<bool>*>(flag)->load();
  };
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): only read by the callback above
  monitor.cancel_this = const_cast<std::atomic<bool>*>(cancelled_);
  int status = api.Recognize(&monitor);
  // Recognize may finish even though the flag was set after the callback last looked, so the flag
  // is read again here. Once it is set, the request fails and returns no lines.
  if (cancelled_ != nullptr && cancelled_->load()) status = -1;
  std::vector<OcrLine> lines;
  if (status == 0) {
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
      do {
        // `continue` in a do-while goes to the loop condition, so Next still advances past an
        // empty word.
        if (it->Empty(tesseract::RIL_WORD)) continue;
        // The line's text, box and confidence are read once, at its first non-empty word. Each
        // later word of that line is then appended to `lines.back()`.
        if (lines.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
          OcrLine line;
          line.text = takeText(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
          line.box = boxAt(*it, tesseract::RIL_TEXTLINE);
          line.confidence = it->Confidence(tesseract::RIL_TEXTLINE);
          lines.push_back(std::move(line));
        }
        lines.back().words.push_back(
            {takeText(it->GetUTF8Text(tesseract::RIL_WORD)), boxAt(*it, tesseract::RIL_WORD)});
      } while (it->Next(tesseract::RIL_WORD));
    }
  }
  // Every other recognition reads blocks of text.
  api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
  // Clear drops the image and the results before every return, the failing ones included.
  api.Clear();
  if (status != 0) return fail("recognition failed");
  return lines;
}

OcrHandle::OcrHandle(std::function<void(const std::string&)> progress)
    : progress_(std::move(progress)) {
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  ++s.handles;
}

// Resetting `creationFailed` together with the engine makes the next handle's first request try
// creation again.
OcrHandle::~OcrHandle() {
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  if (--s.handles == 0) {
    s.engine.reset();
    s.creationFailed = false;
  }
}

Result<Unit> OcrHandle::run(const std::string& progressText, const std::atomic<bool>* cancelled,
                            const std::function<Result<Unit>(OcrSession&)>& work) {
  Shared& s = shared();
  std::unique_lock lock(s.mutex);
  // Numbers only rise and are appended in that order, so the queue keeps request order.
  const std::uint64_t request = s.nextRequest++;
  s.queue.push_back(request);
  // notify_all lets the new front go ahead at once instead of waiting out its poll.
  auto leave = [&] {
    s.queue.remove(request);
    s.turn.notify_all();
  };
  // wait_for with a timeout lets a cancelled waiter notice within kCancelPoll, even when nobody
  // notifies.
  while (s.queue.front() != request) {
    if (cancelled != nullptr && cancelled->load()) {
      leave();
      return fail("cancelled");
    }
    s.turn.wait_for(lock, kCancelPoll);
  }
  // Creation happens under the lock by the front request only, and only when there is neither an
  // engine nor a remembered failure.
  if (!s.engine && !s.creationFailed) {
    s.engine = createEngine();
    s.creationFailed = !s.engine;
  }
  OcrEngine* engine = s.engine.get();
  lock.unlock();  // the queue's front holds the engine; others only wait or count handles

  // This stays the result when there is no engine; otherwise `work`'s result replaces it.
  Result<Unit> result = fail("the recognition engine could not be created");
  if (engine != nullptr) {
    if (progress_) progress_(progressText);
    OcrSession session(*engine, cancelled);
    result = work(session);
    if (progress_) progress_("");
  }
  // The queue may only change under the mutex, so the lock is taken again before leaving.
  lock.lock();
  leave();
  return result;
}

}  // namespace quillo::pdf
