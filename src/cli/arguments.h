// File: arguments.h
//
// What a `quillo` command line asks for, read from argv alone (nothing is opened here):
//   quillo [PATH…]                      the desktop app, with the paths staged in a window
//   quillo compare A B [C…] [options]   a comparison without any display
//   quillo --help | --version
// A refusal is the usage message to print before the exit status 2.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/util/result.h"

namespace quillo::cli {

struct ShowHelp {};
struct ShowVersion {};

// The comparison without a window. `report` is the output file; empty means standard output.
struct CompareRequest {
  std::vector<std::string> paths;
  std::string report;
  bool ignoreSpace = false;
  bool ignoreCase = false;
};

// Anything else goes to the desktop app unchanged.
struct OpenApp {};

using Invocation = std::variant<ShowHelp, ShowVersion, CompareRequest, OpenApp>;

Result<Invocation> parseArguments(const std::vector<std::string>& args);

// The text of `quillo --help`.
std::string helpText();

}  // namespace quillo::cli
