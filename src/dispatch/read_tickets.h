// File: read_tickets.h
//
// Reads that may run long (a PDF whose pages are recognised) carry a ticket the page names them
// by: its progress reaches the page as `quillo://read-progress` events with the ticket, and the
// page gives the read up by the ticket (`cancel_read`) when the user leaves it. Closing a
// window gives up every read it started, so no abandoned read keeps the recognition queue busy.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace quillo::dispatch {

inline constexpr const char* kReadProgressEvent = "quillo://read-progress";

struct ReadTicket {
  std::string id;  // the page's name for the read; empty for a read without one
  std::string window;
  std::atomic<bool> cancelled{false};
};

// Registers a read while the returned ticket lives (a ticket that is cancelled before it starts
// runs cancelled). Tickets without an id are still given up with their window.
std::shared_ptr<ReadTicket> beginRead(const std::string& id, const std::string& window);

// Gives up the read named `id` (of any window): false when no such read is running.
bool cancelRead(const std::string& id);

// Gives up every read the window started.
void cancelWindowReads(const std::string& window);

}  // namespace quillo::dispatch
