// File: preview.h
//
// Showing a file to the user as the desktop would when it is opened from a file manager. On
// Linux that is, in order: the desktop's default application for the file's content type (the
// desktop entries and mimeapps.list of the XDG data and config directories); the desktop's
// opener program (`previewer`, xdg-open); the file selected in the file manager (the session
// bus service org.freedesktop.FileManager1). The first that works answers; nothing waits for
// the application to be closed.
//
// Fails with "无法打开系统预览" when nothing could show the file, or with the system error text
// when the opener program could not be started and nothing else worked either.
#pragma once

#include <string>

#include "core/util/result.h"
#include "dispatch/platform/process.h"

namespace quillo::platform {

inline constexpr const char* kPreviewFailed = "无法打开系统预览";

// `path` is absolute and names a regular file (checked by the caller).
Result<Unit> previewFile(const DesktopPrograms& programs, const std::string& path);

}  // namespace quillo::platform
