// File: size_label.h
//
// The size label of a file as reports and the version header show it: "{n} B" below 1024
// bytes, else KB below 1048576 bytes, else MB, with one decimal. Halves round up (1280 bytes
// are "1.3 KB"), the way decimal rounding of the exact quotient does it.
#pragma once

#include <cstdint>
#include <string>

namespace quillo::report {

std::string formatSize(std::uint64_t bytes);

}  // namespace quillo::report
