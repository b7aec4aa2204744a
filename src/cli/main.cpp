// quillo: the command line. `quillo compare …` runs here without any display or GUI library
// loaded, so it starts as fast as a plain command-line tool; every other use hands the
// unchanged command line to the desktop app (quillo-app), which this binary replaces itself
// with.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/compare.h"
#include "core/files/atomic_write.h"
#include "core/util/huge_page_heap.h"
#include "dispatch/identity.h"

namespace {

namespace cli = quillo::cli;

// Exit statuses as diff(1) has them.
constexpr int kSame = 0;
constexpr int kDiffer = 1;
constexpr int kTrouble = 2;

void writeAll(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// Stage texts on one terminal line; nothing when standard error is a file or a pipe.
class ProgressLine {
 public:
  ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1) {}
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  cli::Progress callback() {
    if (!shown_) return {};
    return [this](const std::string& text) {
      writeAll(stderr, "\r\033[K" + text);
      used_ = true;
    };
  }
  void clear() {
    if (used_) writeAll(stderr, "\r\033[K");
    used_ = false;
  }

 private:
  bool shown_;
  bool used_ = false;
};

int runCompare(const cli::CompareRequest& request) {
  auto form = request.report.empty() ? quillo::Result<cli::OutputForm>(cli::OutputForm::Markdown)
                                     : cli::outputFormFor(request.report);
  if (!form) {
    writeAll(stderr, form.error() + "\n");
    return kTrouble;
  }
  ProgressLine progress;
  auto result = cli::compareFiles(request, *form, progress.callback());
  progress.clear();
  if (!result) {
    writeAll(stderr, result.error() + "\n");
    return kTrouble;
  }
  if (request.report.empty()) {
    writeAll(stdout, result->text);
  } else if (auto written = quillo::files::writeTextFileAtomic(request.report, result->text);
             !written) {
    writeAll(stderr, "无法写入报告 " + request.report + "：" + written.error() + "\n");
    return kTrouble;
  }
  return result->differ ? kDiffer : kSame;
}

// The desktop app beside this binary (build tree), else where the package installs it.
int execApp(char** argv) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  const auto dir = error ? std::filesystem::path(".") : self.parent_path();
  int lastError = ENOENT;
  for (const auto& candidate : {dir / "quillo-app", dir / ".." / "lib" / "quillo" / "quillo-app"}) {
    ::execv(candidate.c_str(), argv);
    lastError = errno;
  }
  writeAll(stderr, std::string("无法启动 Quillo：") + std::strerror(lastError) + "\n");
  return kTrouble;
}

}  // namespace

int main(int argc, char** argv) {
  // A big pair is millions of small heap blocks: on huge pages the comparison takes half the
  // time, which is worth the second start this costs. The app does the same for itself.
  if (argc > 1 && std::strcmp(argv[1], "compare") == 0) quillo::useHugePageHeap(argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto invocation = cli::parseArguments(args);
  if (!invocation) {
    writeAll(stderr, invocation.error() + "\n");
    return kTrouble;
  }
  if (std::holds_alternative<cli::ShowHelp>(*invocation)) {
    writeAll(stdout, cli::helpText());
    return kSame;
  }
  if (std::holds_alternative<cli::ShowVersion>(*invocation)) {
    writeAll(stdout, std::string("quillo ") + quillo::identity::kVersion + "\n");
    return kSame;
  }
  if (const auto* compare = std::get_if<cli::CompareRequest>(&*invocation)) {
    return runCompare(*compare);
  }
  return execApp(argv);
}
