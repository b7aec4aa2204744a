// File: lines.h
//
// Splitting text into lines, as every reader of plain text does: CR LF, lone CR and LF all end
// a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillo {

// CR LF and lone CR become LF, then the text is split at every LF. A trailing break gives a
// last empty line; an empty text gives one empty line. Nothing else changes.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace quillo
