// File: test_executor.h — for the dispatcher's tests: runs worker jobs and answers at once, on
// the calling thread, so a call has answered when `Dispatcher::call` returns.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "dispatch/command.h"
#include "dispatch/commands.h"

namespace quillo::dispatch {

class ImmediateExecutor final : public Executor {
 public:
  void runOnWorker(std::function<void()> job) override { job(); }
  void runOnMain(std::function<void()> job) override { job(); }
};

// The whole command table (no host facilities) behind the immediate executor. `call` goes the
// way the transports go (Dispatcher::call) and hands back the one answer.
struct CommandHarness {
  ImmediateExecutor executor;
  Dispatcher dispatcher{buildCommandTable({}), executor};

  Reply call(const std::string& name, const Json& args) {
    std::optional<Reply> got;
    dispatcher.call(name, args, [&](Reply reply) { got.emplace(std::move(reply)); });
    return got ? std::move(*got) : Reply(fail("no answer"));
  }
  static Json json(const Reply& reply) { return answerJson(reply.value()); }
};

}  // namespace quillo::dispatch
