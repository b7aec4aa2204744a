// File: visual_check.h
//
// The visual check of PDF page pairs whose text may be equal while their look differs: both
// pages of each pair are drawn at the comparison scale (pixels::renderScale: at most 1.5 pixels
// per point and about 3000 pixels on the longer side) and compared position by position
// (pixels::comparePixels). Pairs are checked one at a time, in order, so no more than one
// pair's two bitmaps exist at once.
//
// A pair that cannot be drawn or compared reports `failed` and the run goes on. A cancellation
// ends the whole run: it reports nothing more and fails with `kCheckEnded`, an internal text
// that is never shown. Opening either document failing fails the run with the reader's
// message; the caller then marks every pair still without a result as failed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/pdf/pdf_document.h"
#include "core/pixels/pixel_compare.h"
#include "core/util/result.h"

namespace quillo::visual {

inline constexpr const char* kCheckEnded = "PDF 对照已结束";

// A page drawn for the check: straight RGBA, opaque.
struct PageBitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
  pixels::BitmapView view() const { return {width, height, rgba.data()}; }
};

// The page `page` (0-based, in range) drawn at the comparison scale. The cancellation flag is
// tested before and after drawing (and by the renderer while it draws); a cancelled drawing
// fails with `kCheckEnded`.
Result<PageBitmap> renderPdfPageBitmap(pdf::PdfDocument& document, int page,
                                       const std::atomic<bool>* cancelled);

// A PDF as the check reads it: its bytes (kept alive by the caller) and its name for messages.
struct PdfSource {
  std::span<const std::uint8_t> bytes;
  std::string name;
};

// A page pair with two pages: its page pair key and both 0-based page indices.
struct PairToCheck {
  std::string key;
  std::size_t left = 0;
  std::size_t right = 0;
};

// One pair's result: the statistics, or nothing when the pair failed.
using PairResult = std::optional<pixels::VisualStats>;

// Checks `pairs` in order, reporting each through `report`. Succeeds when every pair reported.
Result<Unit> checkPdfPages(const PdfSource& left, const PdfSource& right,
                           const std::vector<PairToCheck>& pairs,
                           const std::atomic<bool>& cancelled,
                           const std::function<void(const std::string& key, PairResult)>& report);

}  // namespace quillo::visual
