// File: run.h
//
// A `quillo compare` run from its request to its exit status, shared by the two programs that
// run it: `quillo` itself for plain texts and quillo-compare for every family. The report goes
// to its file (written whole or not at all) or to standard output; messages and the progress
// line (only when standard error is a terminal) go to standard error.
//
// Exit statuses as diff(1) has them: 0 when the versions are the same, 1 when they differ,
// 2 on trouble (a refused or unreadable file, a report that could not be written).
#pragma once

#include <cstdio>
#include <string>

#include "cli/arguments.h"
#include "cli/compare.h"

namespace quillo::cli {

inline constexpr int kExitSame = 0;
inline constexpr int kExitDiffer = 1;
inline constexpr int kExitTrouble = 2;

// Writes and flushes the whole text.
void writeAll(std::FILE* stream, const std::string& text);

int runCompare(const CompareRequest& request, const VersionReader& read);

}  // namespace quillo::cli
