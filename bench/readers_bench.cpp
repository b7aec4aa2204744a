// Times the file readers in-process on one file, reading the bytes from disk included (the
// command-line peers pay for that too). Each round starts from the path; the best round counts.
// CPU time is shown as well: on a shared, loaded machine it is steadier than wall time.
//
//   text     bytes → decodeTextLines (strict decoding and the line split in one step)
//   word     bytes → readWordBody
//   slides   bytes → readSlides (the count printed is of slides, not lines)
//   version  readVersionPath (name check, sniffing, classifying, the family's reader, record)
//
// Prints one line: "<best ms> <lines> <user cpu ms> <system cpu ms> <stage ms...>"; the CPU
// figures are those of the round that used least, the stage figures belong to the best round (text:
// read, decode and split; word and slides: read, convert). Usage:
// readers_bench text|word|slides|version <file> [rounds]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/files/local_files.h"
#include "core/intake/text_decode.h"
#include "core/intake/version.h"
#include "core/intake/word_body.h"
#include "core/slides/read_slides.h"
#include "core/util/huge_page_heap.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point begin) {
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

struct Cpu {
  double user = 0, system = 0;
};

Cpu cpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

// The core's own file read, as readVersionPath uses it.
std::vector<std::uint8_t> readBytes(const char* path) {
  auto bytes = quillo::files::readLocalFile(path);
  if (!bytes) std::fprintf(stderr, "%s\n", bytes.error().c_str());
  return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

struct Round {
  std::size_t lines = 0;
  std::vector<double> stages;
  bool ok = true;
};

// The file read, then `convert` on its bytes, each timed as a stage; `count` of what the
// conversion gives is the figure printed.
template <class Convert, class Count>
Round readAndConvert(const char* path, Convert convert, Count count) {
  Round round;
  auto begin = Clock::now();
  const auto bytes = readBytes(path);
  round.stages.push_back(msSince(begin));
  begin = Clock::now();
  auto converted = convert(bytes);
  round.stages.push_back(msSince(begin));
  if (!converted) {
    std::fprintf(stderr, "%s\n", converted.error().c_str());
    round.ok = false;
    return round;
  }
  round.lines = count(*converted);
  return round;
}

Round readText(const char* path) {
  // The product's path: the bytes checked in place and split into lines in one step.
  return readAndConvert(
      path, [](const auto& bytes) { return quillo::intake::decodeTextLines(bytes, "bench.txt"); },
      [](const auto& lines) { return lines.size(); });
}

Round readWord(const char* path) {
  return readAndConvert(
      path, [](const auto& bytes) { return quillo::intake::readWordBody(bytes, "bench.docx"); },
      [](const auto& body) { return body.lines.size(); });
}

Round readDeck(const char* path) {
  return readAndConvert(
      path, [](const auto& bytes) { return quillo::slides::readSlides(bytes, "bench.pptx"); },
      [](const auto& slides) { return slides.size(); });
}

Round readVersion(const char* path) {
  Round round;
  auto version = quillo::intake::readVersionPath(path);
  if (!version) {
    std::fprintf(stderr, "%s\n", version.error().c_str());
    round.ok = false;
    return round;
  }
  round.lines = version->record["lines"].size();
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  quillo::useHugePageHeap(argv);
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: readers_bench text|word|slides|version <file> [rounds]\n");
    return 2;
  }
  const std::string mode = argv[1];
  Round (*read)(const char*) = mode == "text"      ? readText
                               : mode == "word"    ? readWord
                               : mode == "slides"  ? readDeck
                               : mode == "version" ? readVersion
                                                   : nullptr;
  if (read == nullptr) {
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
  }
  const int rounds = argc == 4 ? std::max(1, std::atoi(argv[3])) : 3;
  double best = 0;
  Cpu least;
  Round bestRound;
  for (int i = 0; i < rounds; ++i) {
    const Cpu cpuBegin = cpuMs();
    const auto begin = Clock::now();
    Round round = read(argv[2]);
    const double ms = msSince(begin);
    const Cpu cpuEnd = cpuMs();
    if (!round.ok) return 1;
    const Cpu cpu{cpuEnd.user - cpuBegin.user, cpuEnd.system - cpuBegin.system};
    if (i == 0 || cpu.user + cpu.system < least.user + least.system) least = cpu;
    if (i == 0 || ms < best) {
      best = ms;
      bestRound = std::move(round);
    }
  }
  std::printf("%.1f %zu %.1f %.1f", best, bestRound.lines, least.user, least.system);
  for (double stage : bestRound.stages) std::printf(" %.1f", stage);
  std::printf("\n");
  return 0;
}
