// File: ocr_engine.h
//
// The recognition engine (Tesseract, LSTM only, English and Simplified Chinese) shared by every
// document, and the handles documents use to reach it. Exactly one recognition runs at a time in
// the process, in the order requested, whatever the number of documents being read. The engine
// is created on the first request and released when the last handle closes; a failed creation
// is remembered until then, so every request meanwhile fails the same way at once.
//
// Tesseract's own OpenMP threads are held to one per recognition: on a loaded machine more
// threads only wait for each other (a page took five times as long with the default).
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/pdf/page_render.h"
#include "core/util/result.h"

namespace quillo::pdf {

struct OcrWord {
  std::string text;
  PixelRect box;
};

struct OcrLine {
  std::string text;
  PixelRect box;
  float confidence = 0;  // 0–100
  std::vector<OcrWord> words;
};

class OcrEngine;

// One recognition's access to the engine, valid inside OcrHandle::run.
class OcrSession {
 public:
  OcrSession(OcrEngine& engine, const std::atomic<bool>* cancelled)
      : engine_(engine), cancelled_(cancelled) {}
  // Lines of `rect` of the bitmap (pixels), in the engine's block, paragraph and line order;
  // `singleGlyph` reads it as one character, else as one block of text. Fails when the engine
  // fails or the read is given up meanwhile (the engine stops between words).
  Result<std::vector<OcrLine>> recognize(const Bitmap& bitmap, double dpi, const PixelRect& rect,
                                         bool singleGlyph);

 private:
  OcrEngine& engine_;
  const std::atomic<bool>* cancelled_;
};

class OcrHandle {
 public:
  // `progress` is told each request's progress text when it starts and "" when it ends.
  explicit OcrHandle(std::function<void(const std::string&)> progress);
  ~OcrHandle();
  OcrHandle(const OcrHandle&) = delete;
  OcrHandle& operator=(const OcrHandle&) = delete;

  // Waits for every earlier request, then runs `work` with the engine. Fails when the engine
  // cannot be created, when `work` fails, or when `cancelled` is set while waiting (the request
  // then leaves the queue at once) or while the engine reads.
  Result<Unit> run(const std::string& progressText, const std::atomic<bool>* cancelled,
                   const std::function<Result<Unit>(OcrSession&)>& work);

 private:
  std::function<void(const std::string&)> progress_;
};

}  // namespace quillo::pdf
