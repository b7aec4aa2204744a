/*
 * Batches visual-check results. add records the first result of each waiting pair and decides
 * whether to publish; finish and failRest close the run; publishNow hands the whole result list
 * and the pair count to the publish callback. runVisualCheck feeds the per-pair reports of
 * checkPdfPages into a ResultBatches and drops every publication once the check is cancelled.
 */
#include "core/visual/result_batches.h"

#include <algorithm>

#include "core/pixels/stats_json.h"

namespace quillo::visual {

ResultBatches::ResultBatches(std::vector<PairToCheck> pairs, Clock clock, Publish publish)
    : pairs_(std::move(pairs)),
      clock_(std::move(clock)),
      publish_(std::move(publish)),
      reported_(pairs_.size(), false) {
  results_.reserve(pairs_.size());
}

void ResultBatches::add(const std::string& key, PairResult result) {
  const auto waiting = std::find_if(pairs_.begin(), pairs_.end(), [&](const PairToCheck& pair) {
    // The pointer difference gives the pair's index. Only an unreported pair with this key
    // matches, so a second result for the same pair is dropped, and pairs that share a key are
    // filled in order.
    return pair.key == key && !reported_[static_cast<std::size_t>(&pair - pairs_.data())];
  });
  if (waiting == pairs_.end()) return;
  reported_[static_cast<std::size_t>(waiting - pairs_.begin())] = true;
  results_.emplace_back(key, result);
  unpublished_ = true;
  const bool complete = results_.size() == pairs_.size();
  // The first result and the completing one publish at once; any other publishes only when
  // kPublishInterval has passed since the last publication. E.g. published at 0 ms, a result at 50
  // ms waits and one at 130 ms publishes.
  if (!published_ || complete || clock_() - lastPublished_ >= kPublishInterval) publishNow();
}

void ResultBatches::finish() {
  // Publishes when nothing has been published yet (a check of no pairs) or when results arrived
  // after the last publication.
  if (!published_ || unpublished_) publishNow();
}

void ResultBatches::failRest() {
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    if (reported_[i]) continue;
    reported_[i] = true;
    results_.emplace_back(pairs_[i].key, std::nullopt);
  }
  // Publishes unconditionally, so even a run that failed before any result ends with a finished
  // batch.
  publishNow();
}

void ResultBatches::publishNow() {
  published_ = true;
  unpublished_ = false;
  lastPublished_ = clock_();
  publish_(Batch{results_, pairs_.size()});
}

void runVisualCheck(const PdfSource& left, const PdfSource& right,
                    const std::vector<PairToCheck>& pairs, const std::atomic<bool>& cancelled,
                    ResultBatches::Clock clock, const ResultBatches::Publish& publish) {
  ResultBatches batches(pairs, std::move(clock), [&](const Batch& batch) {
    // Wrapping the callback drops every publication made after a cancellation, whether it comes
    // from add, finish or failRest.
    if (!cancelled.load()) publish(batch);
  });
  auto run =
      checkPdfPages(left, right, pairs, cancelled,
                    [&](const std::string& key, PairResult result) { batches.add(key, result); });
  // A cancelled run neither finishes nor fails the rest, so nothing more is published.
  if (cancelled.load()) return;
  if (run) {
    batches.finish();
  } else {
    batches.failRest();
  }
}

Json pairResultJson(const PairResult& result) {
  // A failed pair is written as the JSON string "failed" instead of an object.
  if (!result) return "failed";
  return pixels::toJson(*result);
}

Json batchResultsJson(const Batch& batch) {
  Json out = Json::object();
  for (const auto& [key, result] : batch.results) out[key] = pairResultJson(result);
  return out;
}

}  // namespace quillo::visual
