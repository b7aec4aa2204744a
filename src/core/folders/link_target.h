// File: link_target.h
//
// Symbolic links are compared by their targets, never followed. Two targets are the same when
// they name the same components in the same order: doubled and trailing separators, and "."
// components after the first, make no difference ("x//y/" equals "x/y", "x/./y" equals "x/y").
// A leading "/" (absolute target) and a leading "." are kept: "/x" differs from "x", "./x"
// from "x", since that is how they were written. ".." is never resolved, as it depends on
// what the components are on disk.
#pragma once

#include <string>
#include <string_view>

#include "core/folders/inventory.h"
#include "core/util/result.h"

namespace quillo::folders {

// The target of the link at relative path `path` below `root`, as raw bytes. Failures carry
// "无法完整读取文件夹：" + the system error text.
Result<std::string> readLinkTarget(const FolderRoot& root, const std::string& path);

bool sameLinkTarget(std::string_view a, std::string_view b);

}  // namespace quillo::folders
