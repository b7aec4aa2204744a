// File: main_executor.h — worker jobs on the blocking pool, answers back on the GLib main
// context (the thread that owns every window and web view).
#pragma once

#include "dispatch/command.h"
#include "dispatch/worker_pool.h"

namespace quillo::platform {

class MainExecutor final : public dispatch::Executor {
 public:
  explicit MainExecutor(unsigned workers);
  void runOnWorker(std::function<void()> job) override;
  void runOnMain(std::function<void()> job) override;
  // Lets running worker jobs end before what they use goes away.
  void finish() { pool_.finish(); }

 private:
  dispatch::WorkerPool pool_;
};

}  // namespace quillo::platform
