// File: bridge_host.h — what the bridge offers in place of the desktop's windows.
#pragma once

#include <functional>

#include "dispatch/commands.h"

namespace quillo::bridge {

// No windows: window creation fails with a reason (its number is still consumed); events are
// handed to `emit` (a JSON line in stdio mode, the event stream in HTTP mode).
dispatch::HostServices makeBridgeServices(
    std::function<void(const std::string&, const Json&)> emit);

}  // namespace quillo::bridge
