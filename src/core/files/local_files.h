// File: local_files.h
//
// File access by path for the UI, which cannot touch the disk itself: whole-file reads, path
// kinds, and the checks before a file is handed to the desktop's previewer. Failures carry the
// user text, with the system error text ("… (os error N)") where the system refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/util/result.h"

namespace quillo::files {

// The whole file, no size limit. "无法读取文件：" + system error text on failure (a folder
// gives the system's text for reading a directory).
Result<std::vector<std::uint8_t>> readLocalFile(const std::string& path);

// "directory" or "file" per path (links followed), in order. The first path that is neither,
// or whose status cannot be read, fails the whole call; nothing partial is answered.
Result<std::vector<std::string>> inspectPaths(const std::vector<std::string>& paths);

// The canonical path of a regular file to preview: "原文件已移动或无法读取" when it cannot be
// resolved, "请选择文件" when it is not a regular file.
Result<std::string> resolvePreviewTarget(const std::string& path);

}  // namespace quillo::files
