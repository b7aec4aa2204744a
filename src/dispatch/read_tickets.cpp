/*
 * Keeps a process-wide registry of running reads. Each entry is held weakly, so it lives only as
 * long as the shared pointer that beginRead hands out. Both cancel calls walk the registry under
 * its mutex, set the cancelled flag on the matching live tickets and prune the entries whose
 * tickets were released.
 */
#include "dispatch/read_tickets.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace quillo::dispatch {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::weak_ptr<ReadTicket>> reads;

  // Drops the entries of reads that have ended; called with the mutex held.
  void prune() {
    std::erase_if(reads, [](const std::weak_ptr<ReadTicket>& read) { return read.expired(); });
  }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

template <typename Match>
bool cancelWhere(Match match) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  bool found = false;
  for (const auto& weak : r.reads) {
    if (auto read = weak.lock(); read && match(*read)) {
      read->cancelled.store(true);
      found = true;
    }
  }
  r.prune();
  return found;
}

}  // namespace

std::shared_ptr<ReadTicket> beginRead(const std::string& id, const std::string& window) {
  auto ticket = std::make_shared<ReadTicket>();
  ticket->id = id;
  ticket->window = window;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.prune();
  r.reads.push_back(ticket);
  return ticket;
}

bool cancelRead(const std::string& id) {
  // An empty id would match every read started without a name, so it is refused before the walk.
  if (id.empty()) return false;
  return cancelWhere([&](const ReadTicket& read) { return read.id == id; });
}

void cancelWindowReads(const std::string& window) {
  cancelWhere([&](const ReadTicket& read) { return read.window == window; });
}

}  // namespace quillo::dispatch
