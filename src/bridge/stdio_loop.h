// File: stdio_loop.h — the dispatcher over JSON lines.
#pragma once

#include <istream>
#include <ostream>

#include "core/util/json.h"
#include "dispatch/command.h"

namespace quillo::bridge {

// Reads one request per line until end of input; answers each exactly once, worker commands
// possibly out of order. Returns the process exit status.
int runStdioLoop(std::istream& in, std::ostream& out);

// A reply as the JSON transports carry it: the JSON value, or {"$bytes": base64} for bytes.
Json replyValueToJson(const dispatch::Value& value);

}  // namespace quillo::bridge
