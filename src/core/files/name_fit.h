// File: name_fit.h
//
// Fits a file name into the byte limit of a Linux file system (255 bytes for one name on
// ext4, XFS, Btrfs, tmpfs), where a name cut by character count alone — 90 Chinese characters
// take 270 bytes in UTF-8 — would be refused when written. The extension (from the last full
// stop, when it is not the first character) is kept whole; the stem loses whole code points
// from its end, so the result is always valid UTF-8 when the input was. A name that already
// fits comes back unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillo::files {

inline constexpr std::size_t kMaxNameBytes = 255;

std::string fitNameToBytes(std::string_view name, std::size_t maxBytes = kMaxNameBytes);

}  // namespace quillo::files
