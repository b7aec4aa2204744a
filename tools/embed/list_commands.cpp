// quillo-commands [--typescript FILE]: the native command table's names, one per line, or as
// the TypeScript module the UI's client is typed against (with the rules the UI shares with
// the core, shared_rules.h).
#include <fstream>
#include <iostream>

#include "dispatch/commands.h"
#include "shared_rules.h"

int main(int argc, char** argv) {
  const auto names = quillo::dispatch::buildCommandTable({}).names();
  if (argc == 3 && std::string(argv[1]) == "--typescript") {
    std::ofstream out(argv[2]);
    out << "// Generated from the native tables by the build (quillo-commands); do not edit.\n"
           "export const COMMAND_NAMES = [\n";
    for (const auto& name : names) out << "  '" << name << "',\n";
    out << "] as const;\n\nexport type CommandName = (typeof COMMAND_NAMES)[number];\n";
    quillo::tools::writeSharedRules(out);
    return out ? 0 : 1;
  }
  for (const auto& name : names) std::cout << name << '\n';
  return 0;
}
