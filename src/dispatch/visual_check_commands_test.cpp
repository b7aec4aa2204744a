/*
 * Drives the visual check commands through the dispatcher, with an event sink that records what
 * the check threads publish. Test PDFs are drawn with cairo and loaded through
 * `read_version_bytes`. Checks answer at once and report later, so tests block on a condition
 * variable until a check's finishing event arrives. Resetting the dispatcher cancels and joins
 * every check thread, so after the reset the event list can no longer grow.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "core/pdf/test_pdfs.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

using pdf::testing::showText;

// The command table with an event channel that records what the checks publish.
struct VisualCheckCommands : ::testing::Test {
  struct Event {
    std::string name;
    Json payload;
  };
  // Guards `events`, which check threads append to while the test thread reads it.
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Event> events;
  ImmediateExecutor executor;
  // Held by pointer so a test or the destructor can reset it and so end all check threads before
  // the fixture's members go.
  std::unique_ptr<Dispatcher> dispatcher;

  VisualCheckCommands() {
    HostServices services;
    // Runs on a check thread, already under VisualChecks' own lock; each event wakes every waiter.
    services.emitEvent = [this](const std::string& name, const Json& payload) {
      std::lock_guard lock(mutex);
      events.push_back({name, payload});
      arrived.notify_all();
    };
    dispatcher = std::make_unique<Dispatcher>(buildCommandTable(services), executor);
  }
  ~VisualCheckCommands() override {
    // Must come first: a thread still running would otherwise publish into a fixture being
    // destroyed.
    dispatcher.reset();  // waits for the checks still running
    releaseWindowDocuments("w");
  }

  // Every call names window "w", so all checks here belong to one window and each start cancels
  // the one before.
  Reply call(const std::string& name, Json args) {
    args["$window"] = "w";
    std::optional<Reply> got;
    dispatcher->call(name, args, [&](Reply reply) { got.emplace(std::move(reply)); });
    return got ? std::move(*got) : Reply(fail("no answer"));
  }

  // Draws `pages` pages of text. With `band`, only the page at index 1 gets a grey rectangle, so a
  // banded and a plain file differ on that page alone. Returns the held version's id.
  std::string readPdf(const std::string& name, int pages, bool band) {
    std::vector<std::function<void(cairo_t*)>> draw;
    for (int i = 0; i < pages; ++i) {
      draw.emplace_back([i, band](cairo_t* cr) {
        if (band && i == 1) {
          cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
          cairo_rectangle(cr, 72, 300, 200, 40);
          cairo_fill(cr);
        }
        showText(cr, 72, 100, "Page number " + std::to_string(i + 1));
      });
    }
    const auto bytes = pdf::testing::drawPdf(draw);
    // Bytes go as a JSON array of integers.
    auto reply =
        call("read_version_bytes",
             {{"name", name}, {"bytes", Json(std::vector<int>(bytes.begin(), bytes.end()))}});
    EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error());
    return answerJson(reply.value()).at("id").get<std::string>();
  }

  // The finishing event of the check `check`.
  Json waitFinished(const std::string& check) {
    std::unique_lock lock(mutex);
    // The predicate is tested before waiting and after each wake, so a finishing event that came
    // before the wait is still found. The wait gives up after 60 seconds.
    const bool done = arrived.wait_for(lock, std::chrono::seconds(60), [&] {
      for (const auto& event : events) {
        if (event.payload.at("check") == check && event.payload.at("finished") == true) return true;
      }
      return false;
    });
    EXPECT_TRUE(done);
    for (const auto& event : events) {
      if (event.payload.at("check") == check && event.payload.at("finished") == true)
        return event.payload;
    }
    // Reached only after a timeout, which the EXPECT above has already reported.
    return nullptr;
  }
};

TEST_F(VisualCheckCommands, ResultsArriveAsEventsAndMergeIntoThePageComparison) {
  const std::string left = readPdf("a.pdf", 3, false);
  const std::string right = readPdf("b.pdf", 3, true);
  const Json heldLeft = {{"id", left}, {"heldPages", true}};
  const Json heldRight = {{"id", right}, {"heldPages", true}};
  auto text = call("compare_pages", {{"left", heldLeft}, {"right", heldRight}});
  ASSERT_TRUE(text.ok()) << text.error();
  const Json pages = answerJson(text.value()).at("pages");

  // The page pairs go as they are; the check answers at once and reports by events.
  auto started = call("start_visual_check",
                      {{"left", left}, {"right", right}, {"pairs", pages}, {"check", "c1"}});
  ASSERT_TRUE(started.ok()) << started.error();
  // `total` is the number of pairs read. All three compared pages have both indices, so all three
  // count.
  EXPECT_EQ(answerJson(started.value()), Json::parse(R"({"check":"c1","total":3})"));
  const Json finished = waitFinished("c1");
  // `done` is the size of the last batch's results, which hold every page checked: 3.
  EXPECT_EQ(finished.at("done"), 3);
  EXPECT_EQ(finished.at("total"), 3);
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(events.front().name, "quillo://visual-check");
    // Every event carries all results so far, so the first holds one.
    EXPECT_EQ(events.front().payload.at("results").size(), 1u);
  }

  // Handing the finished results back to `compare_pages` leaves no page pending. Only the banded
  // page is marked changed, which gives a single change.
  auto merged =
      call("compare_pages",
           {{"left", heldLeft}, {"right", heldRight}, {"visualResults", finished.at("results")}});
  ASSERT_TRUE(merged.ok()) << merged.error();
  const Json result = answerJson(merged.value());
  EXPECT_EQ(result.at("visualPending"), 0);
  EXPECT_EQ(result.at("pages").at(0).at("status"), "正文与外观相同");
  EXPECT_EQ(result.at("pages").at(1).at("status"), "视觉差异 1.65%");
  EXPECT_EQ(result.at("pages").at(1).at("changed"), true);
  EXPECT_EQ(result.at("changes").size(), 1u);
}

// Twelve pairs keep the older check busy, so it is likely still running when the newer one starts.
TEST_F(VisualCheckCommands, ANewCheckOfTheWindowSilencesTheOlderOne) {
  const std::string left = readPdf("a.pdf", 12, false);
  const std::string right = readPdf("b.pdf", 12, true);
  Json pairs = Json::array();
  for (int i = 0; i < 12; ++i) {
    pairs.push_back({{"key", "k" + std::to_string(i)}, {"leftIndex", i}, {"rightIndex", i}});
  }
  ASSERT_TRUE(call("start_visual_check",
                   {{"left", left}, {"right", right}, {"pairs", pairs}, {"check", "old"}})
                  .ok());
  std::size_t before = 0;
  {
    // Once the newer check has been started, the older one publishes nothing more.
    ASSERT_TRUE(call("start_visual_check", {{"left", left},
                                            {"right", right},
                                            {"pairs", Json::array({pairs.at(0)})},
                                            {"check", "new"}})
                    .ok());
    // Counted after the second start returned. `start` set the old check's flag under the lock
    // each publication takes, so every later event must be "new".
    std::lock_guard lock(mutex);
    before = events.size();
  }
  waitFinished("new");
  std::lock_guard lock(mutex);
  for (std::size_t i = before; i < events.size(); ++i) {
    EXPECT_EQ(events[i].payload.at("check"), "new");
  }
}

TEST_F(VisualCheckCommands, CancellingStopsTheCheckAndBadRequestsAreRefused) {
  const std::string left = readPdf("a.pdf", 2, false);
  const std::string right = readPdf("b.pdf", 2, true);
  const Json pairs = Json::parse(R"([{"key":"k","leftIndex":0,"rightIndex":0}])");
  ASSERT_TRUE(call("start_visual_check",
                   {{"left", left}, {"right", right}, {"pairs", pairs}, {"check", "c"}})
                  .ok());
  // After this returns, check "c" publishes nothing more, so the count taken below must hold to
  // the end.
  auto cancelled = call("cancel_visual_check", {{"check", "c"}});
  ASSERT_TRUE(cancelled.ok());
  std::size_t after = 0;
  {
    std::lock_guard lock(mutex);
    after = events.size();
  }
  // An id with no running, uncancelled check answers false.
  EXPECT_EQ(answerJson(call("cancel_visual_check", {{"check", "unknown"}}).value()), false);

  // A text version, held like a PDF but of another family, so the PDF check refuses it.
  auto text =
      call("read_version_bytes", {{"name", "a.txt"}, {"bytes", Json(std::vector<int>{'x'})}});
  ASSERT_TRUE(text.ok());
  const std::string textId = answerJson(text.value()).at("id").get<std::string>();
  const struct {
    const char* name;
    Json args;
    const char* message;
  } cases[] = {
      {"a version that is not a PDF",
       {{"left", textId}, {"right", right}, {"pairs", pairs}, {"check", "x"}},
       "invalid args `left` for command `start_visual_check`: expected a PDF version"},
      {"a pair without a key",
       {{"left", left},
        {"right", right},
        {"pairs", Json::parse(R"([{"leftIndex":0}])")},
        {"check", "x"}},
       "invalid args `pairs` for command `start_visual_check`: pairs[0]: missing field `key`"},
      {"an empty check name",
       {{"left", left}, {"right", right}, {"pairs", pairs}, {"check", ""}},
       "invalid args `check` for command `start_visual_check`: expected a non-empty check name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = call("start_visual_check", c.args);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.message);
  }

  // Once `left` is released, `heldVersionFile` finds nothing, and the refusal carries the
  // lines-not-held code before any family check.
  ASSERT_TRUE(call("release_versions", {{"ids", {left}}}).ok());
  auto released = call("start_visual_check",
                       {{"left", left}, {"right", right}, {"pairs", pairs}, {"check", "y"}});
  ASSERT_FALSE(released.ok());
  EXPECT_EQ(released.errorCode(), kLinesNotHeldCode);

  // Joins every check thread. An unchanged count shows the cancelled check published nothing after
  // its cancellation.
  dispatcher.reset();  // every thread has ended
  std::lock_guard lock(mutex);
  EXPECT_EQ(events.size(), after);
}

}  // namespace
}  // namespace quillo::dispatch
