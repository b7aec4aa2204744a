// File: relative_path.h
//
// Relative paths below a compared folder: byte strings whose components are joined with "/",
// with no leading "/" and never a "." or ".." component. They are ordered component by
// component (each component as a byte string), so a directory sorts directly before
// everything inside it: "a", "a/b", "a-b". A plain string order would put "a-b" before "a/b"
// and split a directory from its contents.
#pragma once

#include <string>
#include <string_view>

namespace quillo::folders {

// Strict weak order of relative paths, component by component.
struct ComponentLess {
  bool operator()(std::string_view a, std::string_view b) const;
  using is_transparent = void;
};

// Whether `bytes` is well-formed UTF-8: shortest forms only, no surrogates, nothing above
// U+10FFFF. File names on disk are arbitrary bytes; only well-formed ones can be answered as
// text.
bool isValidUtf8(std::string_view bytes);

}  // namespace quillo::folders
