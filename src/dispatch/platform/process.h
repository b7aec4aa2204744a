// File: process.h
//
// Starting an external program without a shell and waiting for it. The platform's previewer
// and browser opener are programs started this way; on Linux both are the desktop opener
// (xdg-open), where macOS uses its Quick Look and `open` programs.
#pragma once

#include <string>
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
