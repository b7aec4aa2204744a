// File: bench_pdfs.h — what the PDF benchmarks share: the words their generated pages are
// written with, and writing a generated document to disk.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace quillo::bench {

inline const char* const kWords[] = {"alpha",   "beta",   "gamma",   "delta",    "review", "draft",
                                     "version", "clause", "section", "appendix", "total",  "2024"};

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quillo::bench
