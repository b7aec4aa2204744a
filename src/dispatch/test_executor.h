// File: test_executor.h — for the dispatcher's tests: runs worker jobs and answers at once, on
// the calling thread, so a call has answered when `Dispatcher::call` returns.
#pragma once

#include <functional>

#include "dispatch/command.h"

namespace quillo::dispatch {

class ImmediateExecutor final : public Executor {
 public:
  void runOnWorker(std::function<void()> job) override { job(); }
  void runOnMain(std::function<void()> job) override { job(); }
};

}  // namespace quillo::dispatch
