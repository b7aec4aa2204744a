// libFuzzer target for the workbook readers that take outside bytes: the binary path (ZIP
// package, workbook, styles, shared strings and sheet parts) and the CSV/TSV text path. Built
// by hand like intake_fuzz.cpp, with the sheets module's sources added:
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I src \
//     $(ls src/core/intake/*.cpp src/core/sheets/*.cpp src/core/engine/*.cpp \
//       src/core/files/*.cpp src/core/util/*.cpp | grep -v -e _test -e _fuzz) \
//     src/core/intake/workbook_fuzz.cpp -o workbook_fuzz $(pkg-config --cflags --libs libzip \
//     pugixml libpng libjpeg libwebp libwebpdemux librsvg-2.0 cairo icu-uc icu-i18n) -lgif
//
// The first byte picks the path; seed it with a few .xlsx and .csv files behind their byte.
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
  const char* name = data[0] % 3 == 0 ? "f.xlsx" : data[0] % 3 == 1 ? "f.csv" : "f.tsv";
  auto book = quillo::intake::readWorkbook(input, name);
  if (!book) return 0;
  for (const auto& comparison : quillo::sheets::compareWorkbooks(*book, *book, false, {})) {
    if (!comparison.changes.empty()) std::abort();
  }
  return 0;
}
