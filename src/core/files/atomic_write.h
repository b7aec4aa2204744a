// File: atomic_write.h
//
// Crash-safe whole-file writes, for saving reports and originals (any bytes). The text goes to a
// temporary file beside the target (same directory, so the final rename stays on one file system),
// is flushed to disk, and only then renamed over the target. A reader therefore sees the old file
// or the complete new one, never a half-written report; a failed write leaves an existing file as
// it was and removes its temporary file.
//
// An existing target keeps its permission bits; a new one gets 0666 minus the umask, as a plain
// create would. A symbolic link as target is written through (its destination is replaced, the
// link stays). Failure text: the system error text of the step that failed, e.g.
// "Permission denied (os error 13)".
#pragma once

#include <string>
#include <string_view>

#include "core/util/result.h"

namespace quillo::files {

Result<Unit> writeTextFileAtomic(const std::string& path, std::string_view text);

}  // namespace quillo::files
