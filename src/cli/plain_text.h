// File: plain_text.h
//
// The comparison of plain texts, the one people put in scripts beside diff(1), runs in `quillo`
// itself, which links the engine and the text reader but none of the document libraries (PDF,
// recognition, pictures, workbooks, decks): loading those took longer than comparing two
// ordinary files. Any other family is compared by quillo-compare.
#pragma once

#include <string>
#include <vector>

#include "core/intake/version.h"
#include "core/util/result.h"

namespace quillo::cli {

// Whether every path is read as plain text, judged as the reader judges it: by the file's name
// and its first bytes. A path that is not a regular file or cannot be opened counts as text:
// the comparison here then gives the same message the full one would.
bool allPlainText(const std::vector<std::string>& paths);

// A compare::VersionReader for plain texts; a file that is no longer plain text when it is read
// is refused.
Result<intake::ReadVersion> readPlainTextVersion(const std::string& path,
                                                 const intake::ReadHooks& hooks);

}  // namespace quillo::cli
