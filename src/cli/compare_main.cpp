// quillo-compare: `quillo compare …` of every family, which `quillo` hands over to with the
// unchanged command line when a file is not plain text. It links the whole core (the readers of
// PDFs, pictures, workbooks and decks and their libraries) but nothing of the GUI.
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/run.h"
#include "core/intake/version.h"
#include "core/util/huge_page_heap.h"

namespace cli = quillo::cli;

int main(int argc, char** argv) {
  // See quillo's main: the same heap for the same big inputs.
  quillo::useHugePageHeap(argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto invocation = cli::parseArguments(args);
  const auto* compare = invocation ? std::get_if<cli::CompareRequest>(&*invocation) : nullptr;
  if (compare == nullptr) {
    cli::writeAll(stderr, invocation ? cli::helpText() : invocation.error() + "\n");
    return cli::kExitTrouble;
  }
  return cli::runCompare(*compare, quillo::intake::readVersionPath);
}
