// Times one engine operation in-process on two line files (reading and splitting included, as
// a command-line diff pays for them too) and prints "<milliseconds> <result size> <engine ms>",
// the last figure without reading and splitting.
// Usage: engine_bench diff|align <old file> <new file>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine/align.h"
#include "core/engine/sequence_diff.h"
#include "core/util/huge_page_heap.h"

namespace {

std::vector<std::string> readLines(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(text, start, end - start);
    start = end + 1;
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  quillo::useHugePageHeap(argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: engine_bench diff|align <old> <new>\n");
    return 2;
  }
  const std::string mode = argv[1];
  const auto begin = std::chrono::steady_clock::now();
  const auto oldLines = readLines(argv[2]);
  const auto newLines = readLines(argv[3]);
  const auto engineBegin = std::chrono::steady_clock::now();
  std::size_t size = 0;
  if (mode == "diff") {
    std::vector<std::uint32_t> a, b;
    quillo::engine::internBoth(oldLines, newLines, a, b);
    size = quillo::engine::diffIds(a, b)->size();
  } else {
    size = quillo::engine::alignVersions({"A", oldLines}, {"B", newLines}).changes.size();
  }
  const auto ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin);
  const auto engineMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - engineBegin);
  std::printf("%.1f %zu %.1f\n", ms.count(), size, engineMs.count());
  return 0;
}
