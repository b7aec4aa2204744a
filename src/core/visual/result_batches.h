// File: result_batches.h
//
// How the results of a visual check reach the page: collected per pair key and published as a
// copy of everything known so far, at once for the first result, then no more often than every
// `kPublishInterval`, and always when the last pair has reported. A long check thus re-draws
// the page list a few times a second instead of once per page. A run that fails without being
// cancelled marks every pair still waiting as failed and publishes; a cancelled run publishes
// nothing more. The clock is injected so the schedule is tested without waiting.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/util/json.h"
#include "core/visual/visual_check.h"

namespace quillo::visual {

// Long enough that a check of hundreds of pages publishes a handful of times a second, short
// enough that results still appear to arrive as they are made.
inline constexpr std::chrono::milliseconds kPublishInterval{120};

// What one publication carries: the results so far in the order they came, and whether every
// pair has one.
struct Batch {
  const std::vector<std::pair<std::string, PairResult>>& results;
  std::size_t total;
  bool finished() const { return results.size() >= total; }
};

class ResultBatches {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Publish = std::function<void(const Batch&)>;

  ResultBatches(std::vector<PairToCheck> pairs, Clock clock, Publish publish);

  // Takes the result of the pair `key` (a key that is not waiting is ignored).
  void add(const std::string& key, PairResult result);
  // The run succeeded: publishes what is still unpublished (a check of no pairs publishes its
  // empty, finished batch here).
  void finish();
  // The run failed without being cancelled: every pair still waiting fails, and all is
  // published.
  void failRest();

 private:
  void publishNow();

  std::vector<PairToCheck> pairs_;
  Clock clock_;
  Publish publish_;
  std::vector<std::pair<std::string, PairResult>> results_;
  std::vector<bool> reported_;  // by position in `pairs_`
  bool published_ = false;
  bool unpublished_ = false;
  std::chrono::steady_clock::time_point lastPublished_;
};

// Runs the check of `pairs` and publishes its results in batches; nothing more after a
// cancellation.
void runVisualCheck(const PdfSource& left, const PdfSource& right,
                    const std::vector<PairToCheck>& pairs, const std::atomic<bool>& cancelled,
                    ResultBatches::Clock clock, const ResultBatches::Publish& publish);

// A pair's result as the page comparison reads it back (`visualResults`): the statistics
// {width, height, changedPixels, diffPercent}, or "failed".
Json pairResultJson(const PairResult& result);

// {key: result, …} in the order the results came.
Json batchResultsJson(const Batch& batch);

}  // namespace quillo::visual
