/*
 * Hands jobs either to a worker pool or to the GLib default main context.
 */
#include "host/platform/linux/main_executor.h"

#include <glib.h>

namespace quillo::platform {

MainExecutor::MainExecutor(unsigned workers) : pool_(workers) {}

void MainExecutor::runOnWorker(std::function<void()> job) { pool_.post(std::move(job)); }

void MainExecutor::runOnMain(std::function<void()> job) {
  auto* boxed = new std::function<void()>(std::move(job));
  // With a null context the job runs at once when the caller owns the default context, and is
  // queued otherwise. The destroy notify frees the box afterwards.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace quillo::platform
