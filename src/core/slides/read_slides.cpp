/*
 * Turns deck bytes into slide records in three steps over one opened package. First, slide parts
 * are parsed in parallel into SlideContent. Next, the distinct picture parts they name are hashed
 * in parallel. Last, records are assembled on the calling thread and given body titles. In both
 * parallel steps each thread has its own package reader and writes only its own index of a
 * presized vector, so the results need no lock.
 */
#include "core/slides/read_slides.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/slides/sha256.h"
#include "core/slides/slide_part.h"
#include "core/util/lines.h"
#include "core/util/utf8.h"

namespace quillo::slides {
namespace {

// Runs `task(zip, i)` for every i below `count` on the calling thread and up to
// kMaxDeckReaders - 1 more, each with its own reader of the package. The first failure stops
// the others from taking more work and is the answer; an exception (out of memory) is thrown
// again on the calling thread once every thread has stopped.
template <class Task>
Result<Unit> onReaders(std::size_t count, ooxml::ZipPackage& zip, const Task& task) {
  // `next` hands out each index exactly once across threads. Relaxed ordering is enough because
  // helper results become visible through the joins, not through these atomics.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::optional<std::string> failure;
  std::exception_ptr thrown;
  const auto work = [&](ooxml::ZipPackage& own) {
    try {
      while (!stop.load(std::memory_order_relaxed)) {
        const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= count) return;
        if (auto done = task(own, i); !done) {
          const std::lock_guard lock(mutex);
          // Only the first failure is kept. `stop` is checked between tasks, so tasks already
          // running finish.
          if (!failure) failure = done.error();
          stop = true;
        }
      }
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!thrown) thrown = std::current_exception();
      stop = true;
    }
  };
  // hardware_concurrency may return 0, hence the floor of 1. `helpers` counts threads besides the
  // caller: count 10 on 8 cores gives min(min(8, 4), 10) − 1 = 3; count 1 gives 0; count 0 gives 0
  // − 0 = 0.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t helpers =
      std::min<std::size_t>(std::min(cores, kMaxDeckReaders), count) - (count > 0 ? 1 : 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < helpers; ++t) {
    // When another() fails, fewer helpers run, but all work still gets done because the calling
    // thread also pulls from `next`.
    auto own = zip.another();
    if (!own) break;  // the calling thread still does all the work
    try {
      // The reader is owned by a shared_ptr inside the lambda, so it outlives `own`. `work` is
      // captured by reference, which holds because every thread is joined before onReaders
      // returns.
      threads.emplace_back([&work, reader = std::make_shared<ooxml::ZipPackage>(std::move(*own))] {
        work(*reader);
      });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: fewer helpers
    }
  }
  // The join comes after the caller's own loop, so `thrown` and `failure` are read only once every
  // writer has stopped.
  work(zip);
  for (auto& thread : threads) thread.join();
  if (thrown) std::rethrow_exception(thrown);
  if (failure) return fail(*failure);
  return Unit{};
}

// Lowers ASCII letters only, without a locale, so two part names that differ only in ASCII case
// get the same key.
std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Empty text is given no lines here instead of being passed to splitLines.
std::vector<std::string> linesOf(const std::string& text) {
  if (text.empty()) return {};
  return splitLines(text);
}

}  // namespace

Result<std::vector<SlideRecord>> readDeck(std::span<const std::uint8_t> bytes,
                                          ooxml::ZipLimits limits) {
  auto deck = openPresentation(bytes, limits);
  if (!deck) return fail(deck.error());
  const auto& entries = deck->slides;

  std::vector<SlideContent> contents(entries.size());
  // Each task writes only contents[i]; the first slide that fails to parse fails the whole deck.
  auto read = onReaders(entries.size(), deck->zip, [&](ooxml::ZipPackage& zip, std::size_t i) {
    auto content = readSlidePart(zip, entries[i].part);
    if (!content) return Result<Unit>(fail(content.error()));
    contents[i] = std::move(*content);
    return Result<Unit>(Unit{});
  });
  if (!read) return fail(read.error());

  // Each picture part once, however many slides use it (part names ignore case).
  std::vector<std::string> pictures;
  // Lower-cased keys let "Media/A.png" and "media/a.png" share one digest. `pictures` keeps the
  // first spelling seen, which is the name later streamed.
  std::unordered_map<std::string, std::size_t> pictureIndex;
  for (const auto& content : contents) {
    for (const auto& part : content.pictureParts) {
      if (pictureIndex.emplace(asciiLower(part), pictures.size()).second) pictures.push_back(part);
    }
  }
  std::vector<std::string> digests(pictures.size());
  // Each picture is fed to SHA-256 piece by piece as it inflates and is never held whole; a stream
  // error fails the deck.
  auto hashed = onReaders(pictures.size(), deck->zip, [&](ooxml::ZipPackage& zip, std::size_t i) {
    Sha256 hasher;
    auto streamed =
        zip.stream(pictures[i], [&](std::span<const std::uint8_t> piece) { hasher.update(piece); });
    if (!streamed) return streamed;
    digests[i] = hasher.hexDigest();
    return streamed;
  });
  if (!hashed) return fail(hashed.error());

  std::vector<SlideRecord> slides(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto& slide = slides[i];
    slide.id = entries[i].id;
    slide.creationId = std::move(contents[i].creationId);
    for (const auto& part : contents[i].pictureParts) {
      // imageKey is created at the first picture, so a slide without pictures keeps it absent. A
      // part used twice adds its digest twice, so digest d used twice gives "d.d".
      std::string& key = slide.imageKey ? *slide.imageKey : slide.imageKey.emplace();
      if (!key.empty()) key += '.';
      key += digests[pictureIndex.at(asciiLower(part))];
    }
    slide.lines = linesOf(contents[i].text);
  }
  assignBodyTitles(slides);
  return slides;
}

Result<std::vector<SlideRecord>> readSlides(std::span<const std::uint8_t> bytes,
                                            std::string_view name) {
  auto slides = readDeck(bytes);
  if (!slides) {
    return fail("无法读取「" + std::string(name) +
                "」的幻灯片，请确认文件可打开且未加密，或另存为 .pptx 后重试");
  }
  if (slides->empty()) return fail("「" + std::string(name) + "」没有可比较的幻灯片");
  return slides;
}

// The views in `trimmed` point into slides[i].lines, which this function never changes, so they
// stay valid. `seen` counts a line once per slide, so `slidesWith` is the number of slides holding
// it. For example, "Intro" on four slides counts 4, while " Revenue ", trimmed and found on one
// slide only, counts 1 and becomes that slide's title.
void assignBodyTitles(std::vector<SlideRecord>& slides) {
  // Each slide's distinct trimmed lines, in order; then on how many slides each occurs.
  std::vector<std::vector<std::string_view>> trimmed(slides.size());
  std::unordered_map<std::string_view, std::size_t> slidesWith;
  for (std::size_t i = 0; i < slides.size(); ++i) {
    std::unordered_set<std::string_view> seen;
    for (const auto& line : slides[i].lines) {
      const std::string_view text = trimWhitespace(line);
      if (text.empty()) continue;
      trimmed[i].push_back(text);
      if (seen.insert(text).second) ++slidesWith[text];
    }
  }
  for (std::size_t i = 0; i < slides.size(); ++i) {
    // The title is cleared first, so records that already carry titles end up the same as fresh
    // ones.
    slides[i].bodyTitle.reset();
    for (const auto text : trimmed[i]) {
      if (slidesWith[text] == 1) {
        slides[i].bodyTitle = std::string(text);
        break;
      }
    }
  }
}

Json slideRecordJson(const SlideRecord& slide) {
  // Fields are set in the header's order, and absent optionals are left out rather than written as
  // null.
  Json out = objectWithRoom(5);
  out["id"] = slide.id;
  if (slide.creationId) out["creationId"] = *slide.creationId;
  if (slide.imageKey) out["imageKey"] = *slide.imageKey;
  out["lines"] = slide.lines;
  if (slide.bodyTitle) out["bodyTitle"] = *slide.bodyTitle;
  return out;
}

Json slidesJson(const std::vector<SlideRecord>& slides) {
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(slides.size());
  for (const auto& slide : slides) out.push_back(slideRecordJson(slide));
  return out;
}

}  // namespace quillo::slides
