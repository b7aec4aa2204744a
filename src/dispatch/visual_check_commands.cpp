// Commands of the visual check of PDF page pairs. `start_visual_check` checks the pairs of two
// PDF versions the core holds on a thread of its own and answers at once; the results reach
// the windows as `quillo://visual-check` events in batches (core/visual/result_batches.h),
// each naming the check, so the page drops what belongs to an older list of pairs. A window
// runs one check at a time: starting another cancels the one before, as do
// `cancel_visual_check` and the window's closing. Once a cancellation has returned, that check
// publishes nothing more.
#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <thread>

#include "core/visual/result_batches.h"
#include "dispatch/args.h"
#include "dispatch/commands.h"
#include "dispatch/read_tickets.h"

namespace quillo::dispatch {
namespace {

using visual::PairToCheck;

struct CheckRequest {
  std::string id;
  std::string window;
  intake::CachedFile left;
  intake::CachedFile right;
  std::vector<PairToCheck> pairs;
};

class VisualChecks {
 public:
  explicit VisualChecks(std::function<void(const std::string&, const Json&)> emit)
      : emit_(std::move(emit)) {}

  VisualChecks(const VisualChecks&) = delete;
  VisualChecks& operator=(const VisualChecks&) = delete;

  // Cancels every check still running and waits for its thread: what the threads publish
  // through must outlive them.
  ~VisualChecks() {
    std::list<std::unique_ptr<Running>> running;
    {
      std::lock_guard lock(mutex_);
      for (auto& check : running_) check->ticket->cancelled.store(true);
      running.swap(running_);
    }
    for (auto& check : running) check->thread.join();
  }

  void start(CheckRequest request) {
    std::lock_guard lock(mutex_);
    reapFinished();
    for (auto& check : running_) {
      if (check->window == request.window) check->ticket->cancelled.store(true);
    }
    auto check = std::make_unique<Running>();
    check->id = request.id;
    check->window = request.window;
    // Registered as a read of the window, so closing the window gives it up too.
    check->ticket = beginRead("", request.window);
    Running* running = check.get();
    check->thread = std::thread([this, running, request = std::move(request)] {
      run(*running, request);
      running->done.store(true);
    });
    running_.push_back(std::move(check));
  }

  bool cancel(const std::string& id) {
    std::lock_guard lock(mutex_);
    bool found = false;
    for (auto& check : running_) {
      if (check->id == id && !check->done.load() && !check->ticket->cancelled.load()) {
        check->ticket->cancelled.store(true);
        found = true;
      }
    }
    return found;
  }

 private:
  struct Running {
    std::string id;
    std::string window;
    std::shared_ptr<ReadTicket> ticket;  // its flag cancels the check
    std::thread thread;
    std::atomic<bool> done{false};
  };

  // Joins the threads of checks that have ended; called with the mutex held.
  void reapFinished() {
    for (auto it = running_.begin(); it != running_.end();) {
      if ((*it)->done.load()) {
        (*it)->thread.join();
        it = running_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void run(Running& check, const CheckRequest& request) {
    const visual::PdfSource left{*request.left.bytes, request.left.name};
    const visual::PdfSource right{*request.right.bytes, request.right.name};
    visual::runVisualCheck(
        left, right, request.pairs, check.ticket->cancelled,
        [] { return std::chrono::steady_clock::now(); },
        [&](const visual::Batch& batch) {
          Json payload = objectWithRoom(5);
          payload["check"] = request.id;
          payload["results"] = visual::batchResultsJson(batch);
          payload["done"] = batch.results.size();
          payload["total"] = batch.total;
          payload["finished"] = batch.finished();
          // Under the lock a cancellation takes, so none is published after it returned.
          std::lock_guard lock(mutex_);
          if (!check.ticket->cancelled.load() && emit_) emit_(kVisualCheckEvent, payload);
        });
  }

  std::function<void(const std::string&, const Json&)> emit_;
  std::mutex mutex_;
  std::list<std::unique_ptr<Running>> running_;
};

// A held PDF version by id; a released one is refused with the lines-not-held code.
Result<intake::CachedFile> heldPdfArg(const std::string& command, const Json& args,
                                      const std::string& arg) {
  auto file = heldVersionFile(args.at(arg).get<std::string>());
  if (!file) return linesNotHeld();
  if (file->family != "pdf" || !file->bytes)
    return fail(invalidArgs(command, arg, "expected a PDF version"));
  return std::move(*file);
}

// [{key, leftIndex, rightIndex}, …]; page pairs with one page (an index null or absent) are
// not checked, so the page comparison's own `pages` may be passed as they are.
Result<std::vector<PairToCheck>> readPairs(const JsonReader& list) {
  std::vector<PairToCheck> out;
  auto read = list.eachElement([&](const JsonReader& item) -> Result<Unit> {
    QUILLO_TRY(auto key, item.string("key"));
    QUILLO_TRY(const auto left, item.optionalUnsignedInteger("leftIndex"));
    QUILLO_TRY(const auto right, item.optionalUnsignedInteger("rightIndex"));
    if (left && right) {
      out.push_back(
          {std::move(key), static_cast<std::size_t>(*left), static_cast<std::size_t>(*right)});
    }
    return Unit{};
  });
  if (!read) return errorOf(read);
  return out;
}

}  // namespace

void addVisualCheckCommands(CommandTable& table, const HostServices& host) {
  auto checks = std::make_shared<VisualChecks>(host.emitEvent);

  table.add({"start_visual_check",
             {{"left", ArgKind::String},
              {"right", ArgKind::String},
              {"pairs", ArgKind::Array},
              {"check", ArgKind::String}},
             Runs::Inline,
             [checks](const Json& args) -> Reply {
               const std::string name = "start_visual_check";
               CheckRequest request;
               request.id = args.at("check").get<std::string>();
               if (request.id.empty())
                 return fail(invalidArgs(name, "check", "expected a non-empty check name"));
               request.window = callerWindow(args);
               QUILLO_TRY(request.left, heldPdfArg(name, args, "left"));
               QUILLO_TRY(request.right, heldPdfArg(name, args, "right"));
               QUILLO_TRY(request.pairs, readArg(name, args, "pairs", readPairs));
               Json out = objectWithRoom(2);
               out["check"] = request.id;
               out["total"] = request.pairs.size();
               checks->start(std::move(request));
               return Value{std::move(out)};
             }});

  table.add({"cancel_visual_check",
             {{"check", ArgKind::String}},
             Runs::Inline,
             [checks](const Json& args) -> Reply {
               return Value{Json(checks->cancel(args.at("check").get<std::string>()))};
             }});
}

}  // namespace quillo::dispatch
