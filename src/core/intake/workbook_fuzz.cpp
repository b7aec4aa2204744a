// libFuzzer target for the workbook readers that take outside bytes: the binary paths (the
// .xlsx package, workbook, styles, shared strings and sheet parts; the .xls compound file, BIFF
// records and formula tokens) and the CSV/TSV text path. Built
// and run by the normal build and tests (cmake/FuzzTargets.cmake; seeds in tests/fuzz/workbook).
//
// The first byte picks the path (0 .xlsx, 1 .csv, 2 .tsv, 3 .xls); seed it with a few files
// behind their byte.
// Every sheet read is also compared with itself, which must give no change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/intake/workbook.h"
#include "core/sheets/compare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  static constexpr const char* kNames[] = {"f.xlsx", "f.csv", "f.tsv", "f.xls"};
  const char* name = kNames[data[0] % 4];
  auto book = quillo::intake::readWorkbook(input, name);
  if (!book) return 0;
  for (const auto& comparison : quillo::sheets::compareWorkbooks(*book, *book, false, {})) {
    if (!comparison.changes.empty()) std::abort();
  }
  return 0;
}
