// File: size_label.h
//
// The size label of a file wherever it is shown (version records, report headers, the home
// screen's cards): "{n} B" below 1024 bytes, else KB below 1048576 bytes, else MB, with one
// decimal. Halves round up (1280 bytes are "1.3 KB"), the way decimal rounding of the exact
// quotient does it.
#pragma once

#include <cstdint>
#include <string>

namespace quillo {

std::string formatSize(std::uint64_t bytes);

}  // namespace quillo
