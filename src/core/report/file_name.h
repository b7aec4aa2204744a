// File: file_name.h
//
// The default file name a report is saved under: its title made safe for every common file
// system, cut to 90 UTF-16 code units, plus "." and the format ("md" or "html").
//
// Characters no file system accepts everywhere (\ / : * ? " < > |) and C0 controls become "_".
// The cut never splits a character: a character outside the Basic Multilingual Plane that
// would straddle the 90th unit is left out whole, so the name stays valid Unicode.
#pragma once

#include <string>
#include <string_view>

namespace quillo::report {

inline constexpr std::size_t kFileNameMaxUnits = 90;

std::string reportFileStem(std::string_view title);

std::string reportFileName(std::string_view title, std::string_view format);

}  // namespace quillo::report
