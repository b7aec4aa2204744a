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

// The bound of a whole-file read when the caller names none: the largest file any reader
// takes (see the family bounds in intake/version.cpp). A file is held whole in memory, here and
// again in the web view that asked for it; a bound keeps one read from taking the machine.
inline constexpr std::uint64_t kMaxLocalFileBytes = std::uint64_t{512} << 20;

// The whole file, at most `maxBytes`. Only regular files are read, as the opened descriptor
// tells (no separate status query, so nothing can swap the file in between): a pipe, device or
// socket would block the read forever or never end. Failures: "无法读取文件：" + system error
// text (a folder gives the system's text for reading a directory); "无法读取文件：「{name}」
// 不是普通文件"; "无法读取文件：「{name}」大于读取上限 {n} MB" — {name} is the path's last part.
Result<std::vector<std::uint8_t>> readLocalFile(const std::string& path,
                                                std::uint64_t maxBytes = kMaxLocalFileBytes);

// "directory" or "file" per path (links followed), in order. The first path that is neither,
// or whose status cannot be read, fails the whole call; nothing partial is answered.
Result<std::vector<std::string>> inspectPaths(const std::vector<std::string>& paths);

// The canonical path of a regular file to preview: "原文件已移动或无法读取" when it cannot be
// resolved, "请选择文件" when it is not a regular file.
Result<std::string> resolvePreviewTarget(const std::string& path);

}  // namespace quillo::files
