// File: read_pages.h
//
// A PDF's pages as page records and layout lines, page after page: the text layer as lines
// (native_text.h), and, where the page's text is not in its text layer, recognition on the
// machine (planned by recognition_plan.h, run by ocr_engine.h) merged in.
//
// Fails with the file's two messages: the open password one, and the general one for anything
// else (a damaged or truncated file, a page index out of range). Recognition never fails the
// reading: such a page gets `ocr` "failed" and keeps its native lines.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/pdf/page_model.h"
#include "core/util/result.h"

namespace quillo::pdf {

struct ReadOptions {
  // Told the recognition progress text while a page is recognised, and an empty text when it
  // ends.
  std::function<void(const std::string&)> progress;
  // Only this page (0-based); all pages when absent.
  std::optional<int> page;
  // Set by another thread to give the reading up: it stops before the next page (or the next
  // recognition) and answers the cancelled message.
  const std::atomic<bool>* cancelled = nullptr;
};

inline constexpr const char* kReadCancelled = "已取消读取";

Result<std::vector<ReadPage>> readPdfPages(std::span<const std::uint8_t> bytes,
                                           const std::string& name, const ReadOptions& options);

}  // namespace quillo::pdf
