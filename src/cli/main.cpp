// quillo: the command line. `quillo compare …` of plain texts runs here, with the engine and the
// text reader alone (no display, no GUI or document library loaded), so it starts as fast as a
// plain command-line tool; a comparison of any other family is handed to quillo-compare, and
// every other use to the desktop app (quillo-app). Both are executed in place of this program
// with the unchanged command line.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/plain_text.h"
#include "cli/run.h"
#include "core/util/huge_page_heap.h"
#include "dispatch/identity.h"

namespace {

namespace cli = quillo::cli;

// Runs `program` from beside this binary (build tree), else from where the package installs
// it; returns only when neither could be run.
int execProgram(const char* program, char** argv) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  const auto dir = error ? std::filesystem::path(".") : self.parent_path();
  int lastError = ENOENT;
  for (const auto& candidate : {dir / program, dir / ".." / "lib" / "quillo" / program}) {
    ::execv(candidate.c_str(), argv);
    lastError = errno;
  }
  cli::writeAll(stderr, std::string("无法启动 Quillo：") + std::strerror(lastError) + "\n");
  return cli::kExitTrouble;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto invocation = cli::parseArguments(args);
  if (!invocation) {
    cli::writeAll(stderr, invocation.error() + "\n");
    return cli::kExitTrouble;
  }
  if (std::holds_alternative<cli::ShowHelp>(*invocation)) {
    cli::writeAll(stdout, cli::helpText());
    return cli::kExitSame;
  }
  if (std::holds_alternative<cli::ShowVersion>(*invocation)) {
    cli::writeAll(stdout, std::string("quillo ") + quillo::identity::kVersion + "\n");
    return cli::kExitSame;
  }
  const auto* compare = std::get_if<cli::CompareRequest>(&*invocation);
  if (compare == nullptr) return execProgram("quillo-app", argv);
  if (!cli::allPlainText(compare->paths)) return execProgram("quillo-compare", argv);
  // A big pair is millions of small heap blocks: on huge pages the comparison takes half the
  // time, which is worth the second start this costs (a few milliseconds for this program). The
  // second start reads the command line again and comes back here.
  quillo::useHugePageHeap(argv);
  return cli::runCompare(*compare, cli::readPlainTextVersion);
}
