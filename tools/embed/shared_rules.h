// The rules the UI shares with the core, written as TypeScript from their native tables into
// the UI's generated module: view mode labels, the report's theme variables and the codes of
// failures the UI acts on.
#pragma once

#include <ostream>

namespace quillo::tools {

void writeSharedRules(std::ostream& out);

}  // namespace quillo::tools
