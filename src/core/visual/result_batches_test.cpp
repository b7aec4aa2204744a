/*
 * Tests ResultBatches with a clock the test moves by hand. A table of arrival times checks which
 * publications happen and in what order, and a second test checks the JSON written for measured
 * and failed pairs.
 */
#include "core/visual/result_batches.h"

#include <gtest/gtest.h>

namespace quillo::visual {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Keys p0, p1, … with both page indices equal to the position; the batching reads only the keys.
std::vector<PairToCheck> pairsNamed(std::size_t count) {
  std::vector<PairToCheck> pairs;
  for (std::size_t i = 0; i < count; ++i) pairs.push_back({"p" + std::to_string(i), i, i});
  return pairs;
}

// A 10×10 result in which only the changed-pixel figures vary.
pixels::VisualStats stats(std::uint64_t changed) {
  pixels::VisualStats out;
  out.width = 10;
  out.height = 10;
  out.changedPixels = changed;
  out.diffHundredths = changed * 100;
  return out;
}

struct Publication {
  std::size_t done;
  bool finished;
  Json results;
};

TEST(ResultBatches, PublishesTheFirstAtOnceThenAtMostEvery120MsAndAlwaysTheLast) {
  struct Arrival {
    int atMs;
    const char* key;
  };
  enum class End { Finish, Fail };
  const struct {
    const char* name;
    std::size_t pairs;
    std::vector<Arrival> arrivals;
    End end;
    std::vector<std::size_t> published;  // `done` of each publication, in order
  } cases[] = {
      {"the first at once, the next ones held until 120 ms passed, the last at once",
       4,
       {{0, "p0"}, {50, "p1"}, {130, "p2"}, {140, "p3"}},
       End::Finish,
       {1, 3, 4}},
      {"exactly 120 ms after the last publication is due",
       3,
       {{5, "p0"}, {125, "p1"}, {126, "p2"}},
       End::Finish,
       {1, 2, 3}},
      {"a quiet stretch publishes with the next result",
       3,
       {{0, "p0"}, {10, "p1"}, {900, "p2"}},
       End::Finish,
       {1, 3}},
      {"a check of no pairs publishes its empty batch when it ends", 0, {}, End::Finish, {0}},
      {"unknown and repeated keys change nothing",
       2,
       {{0, "p0"}, {200, "p0"}, {300, "zz"}, {310, "p1"}},
       End::Finish,
       {1, 2}},
      {"a failed run fails the waiting pairs and publishes them",
       3,
       {{0, "p0"}, {40, "p1"}},
       End::Fail,
       {1, 3}},
      {"a run that fails before any result still publishes", 2, {}, End::Fail, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts its clock at the epoch and sets it before every add, so times are exact. In
    // the first case p0 at 0 ms publishes, p1 at 50 ms waits, p2 at 130 ms is 130 ms after the
    // last publication and publishes 3, and p3 completes the run and publishes 4.
    Clock::time_point now{};
    std::vector<Publication> got;
    ResultBatches batches(
        pairsNamed(c.pairs), [&] { return now; },
        [&](const Batch& batch) {
          // Copies the size, the finished flag and the JSON at publication time, because a Batch
          // only refers to the live result list.
          got.push_back({batch.results.size(), batch.finished(), batchResultsJson(batch)});
        });
    for (const auto& arrival : c.arrivals) {
      now = Clock::time_point{} + std::chrono::milliseconds(arrival.atMs);
      batches.add(arrival.key, stats(1));
    }
    if (c.end == End::Finish) {
      batches.finish();
    } else {
      batches.failRest();
    }
    std::vector<std::size_t> done;
    for (const auto& publication : got) done.push_back(publication.done);
    EXPECT_EQ(done, c.published);
    // Every case must end with one finished publication that holds every pair, failed ones
    // included, and no earlier publication may be finished.
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got.back().finished);
    EXPECT_EQ(got.back().results.size(), c.pairs);
    for (std::size_t i = 0; i + 1 < got.size(); ++i) EXPECT_FALSE(got[i].finished);
  }
}

TEST(ResultBatches, ResultsAreWrittenAsThePageComparisonReadsThem) {
  Clock::time_point now{};
  Json last;
  ResultBatches batches(
      pairsNamed(3), [&] { return now; },
      [&](const Batch& batch) { last = batchResultsJson(batch); });
  pixels::VisualStats share;
  share.width = 2000;
  share.height = 2000;
  share.changedPixels = 20000;
  // 50 hundredths appear as diffPercent 0.5 in the expected JSON.
  share.diffHundredths = 50;
  batches.add("p1", share);
  batches.add("p0", stats(0));
  // failRest fails p2, the only pair still without a result, and appends it last.
  batches.failRest();
  // In the order the results came.
  EXPECT_EQ(last.dump(), Json::parse(R"({"p1":{"width":2000,"height":2000,"changedPixels":20000,)"
                                     R"("diffPercent":0.5},"p0":{"width":10,"height":10,)"
                                     R"("changedPixels":0,"diffPercent":0.0},"p2":"failed"})")
                             .dump());
}

}  // namespace
}  // namespace quillo::visual
