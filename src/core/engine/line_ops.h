// File: line_ops.h
//
// The line operation list: the shortest edit script between two line lists expanded to one
// operation per line. Under ignoreSpace blank lines take no part (they appear in no operation);
// under either option lines are compared in normalised form. Indices always refer to the
// caller's original line lists.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/engine/text_rules.h"

namespace quillo::engine {

struct LineOp {
  char op;                        // 'e' equal, 'd' deleted, 'a' added
  std::optional<std::size_t> li;  // left index, absent for 'a'
  std::optional<std::size_t> ri;  // right index, absent for 'd'
};

std::vector<LineOp> diffLineOps(const std::vector<std::string>& left,
                                const std::vector<std::string>& right,
                                const CompareOptions& options);

}  // namespace quillo::engine
