// File: process.h
//
// Starting an external program without a shell and waiting for it. The platform's previewer
// and browser opener are programs started this way; on Linux both are the desktop opener
// (xdg-open), where macOS uses its Quick Look and `open` programs.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/result.h"

namespace quillo::platform {

enum class Stdio {
  Inherit,  // the child shares our standard streams
  Discard,  // stdin, stdout and stderr go to /dev/null
};

struct ExitStatus {
  bool exitedNormally = false;  // false when ended by a signal
  int code = -1;
  bool success() const { return exitedNormally && code == 0; }
};

// Runs `program` with `args` (argv[1..]) and waits. Fails with the system error text when the
// program cannot be started.
Result<ExitStatus> runAndWait(const std::string& program, const std::vector<std::string>& args,
                              Stdio stdio);

// How a program run with `runPiped` ended.
struct PipedRun {
  enum class Outcome {
    Finished,        // it ended by itself: `status` says how, `output` holds all it printed
    CannotStart,     // the program could not be started
    NoInputPipe,     // no pipe for its standard input could be made
    WriteFailed,     // writing the input failed (the program may have closed its input)
    ReadFailed,      // reading its output failed
    OutputTooLarge,  // it printed more than the limit allows and was stopped
    TimedOut,        // it was still running at the time limit and was stopped
  };
  Outcome outcome = Outcome::Finished;
  ExitStatus status;
  std::string output;
};

struct PipeLimits {
  std::size_t maxOutputBytes = 0;
  std::chrono::milliseconds timeLimit{0};
};

// Runs `program` with `args` (argv[1..]) without a shell, writes `input` to its standard
// input and closes it, and collects its standard output while it runs; standard error goes to
// /dev/null. Nothing of `input` reaches the command line, the environment or a file. The
// pipes are close-on-exec and the child gets no other descriptor of ours, so overlapping runs
// never hold each other's pipes open. A child past either limit is killed; every child is
// reaped before this returns.
PipedRun runPiped(const std::string& program, const std::vector<std::string>& args,
                  std::string_view input, const PipeLimits& limits);

// The programs the previewer and the browser opener run; replaceable so tests can use a
// program with a known exit status.
struct DesktopPrograms {
  std::string previewer = "/usr/bin/xdg-open";
  std::string browserOpener = "/usr/bin/xdg-open";
  // Whether a preview first asks for the desktop's default application and, when the previewer
  // fails, shows the file in the file manager (preview.h). Off where only the previewer's own
  // outcome is under test, since both reach the real desktop.
  bool desktopFallbacks = true;
};

}  // namespace quillo::platform
