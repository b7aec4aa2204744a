// File: case_mapping.h — locale-independent full Unicode case mapping of UTF-8 text (the
// mapping a web page's toLowerCase/toUpperCase applies), so extensions and style names with
// non-ASCII letters compare the way the UI compares them. Invalid UTF-8 is mapped through
// U+FFFD rather than refused.
#pragma once

#include <string>
#include <string_view>

namespace quillo::intake {

std::string toLowerText(std::string_view text);
std::string toUpperText(std::string_view text);

}  // namespace quillo::intake
