// File: read_slides.h
//
// A .pptx file as slide records, one per slide of the presentation's slide list, in list order
// with hidden slides included. The pipeline: open the package (presentation_package.h) → read
// every slide part (slide_part.h), several at a time → hash each embedded picture part once
// (SHA-256), several at a time → records → titles.
//
// A record: `id` (the slide-list id), `creationId` (optional), `imageKey` (the digests of the
// slide's embedded pictures in document order, joined with "."; absent without pictures),
// `lines` (the slide text split at CR LF, CR and LF; empty for a slide without text) and
// `bodyTitle` (the slide's first trimmed line that occurs on no other slide; absent when none).
// As JSON the fields come in that order and absent ones are left out.
//
// Failures: `readDeck` gives a reason (for logs and tests); `readSlides` gives the user's
// message, which names the file: "无法读取「{name}」的幻灯片，请确认文件可打开且未加密，或另存为
// .pptx 后重试" for anything unreadable, "「{name}」没有可比较的幻灯片" for a deck without slides.
// Work on hostile packages is bounded by kDeckZipLimits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ooxml/zip_package.h"
#include "core/slides/presentation_package.h"
#include "core/util/json.h"
#include "core/util/result.h"

namespace quillo::slides {

struct SlideRecord {
  std::int64_t id = 0;
  std::optional<std::string> creationId;
  std::optional<std::string> imageKey;
  std::vector<std::string> lines;
  std::optional<std::string> bodyTitle;
};

// At most this many threads read one deck: slide parts are small and quick to parse, so more
// would mostly wait on each other.
inline constexpr unsigned kMaxDeckReaders = 4;

Result<std::vector<SlideRecord>> readDeck(std::span<const std::uint8_t> bytes,
                                          ooxml::ZipLimits limits = kDeckZipLimits);

Result<std::vector<SlideRecord>> readSlides(std::span<const std::uint8_t> bytes,
                                            std::string_view name);

// Sets each slide's `bodyTitle` from the lines of the whole deck.
void assignBodyTitles(std::vector<SlideRecord>& slides);

Json slideRecordJson(const SlideRecord& slide);
Json slidesJson(const std::vector<SlideRecord>& slides);

}  // namespace quillo::slides
