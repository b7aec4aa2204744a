/*
 * runCompare chooses the output form from the report name, using Markdown on standard output when
 * no name is given. It then runs compareFiles with a terminal progress line, and writes the text
 * either to standard output or atomically to the report file. Exit codes: trouble for any failure,
 * otherwise differ or same.
 */
#include "cli/run.h"

#include <unistd.h>

#include "core/files/atomic_write.h"

namespace quillo::cli {

namespace {

// Stage texts on one terminal line; nothing when standard error is a file or a pipe.
class ProgressLine {
 public:
  // isatty returns 1 only for a terminal, so redirected standard error gets no progress callback.
  ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1) {}
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  Progress callback() {
    if (!shown_) return {};
    // The lambda captures this, so it must not outlive the ProgressLine. "\r\033[K" returns to
    // column 0 and erases the line, so each stage overwrites the previous one.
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

}  // namespace

void writeAll(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

int runCompare(const CompareRequest& request, const VersionReader& read) {
  auto form = request.report.empty() ? Result<OutputForm>(OutputForm::Markdown)
                                     : outputFormFor(request.report);
  if (!form) {
    writeAll(stderr, form.error() + "\n");
    return kExitTrouble;
  }
  ProgressLine progress;
  auto result = compareFiles(request, *form, read, progress.callback());
  // The line is cleared before any error or result is written, so messages start on a clean line.
  // The destructor then writes nothing because used_ is false.
  progress.clear();
  if (!result) {
    writeAll(stderr, result.error() + "\n");
    return kExitTrouble;
  }
  if (request.report.empty()) {
    writeAll(stdout, result->text);
  } else if (auto written = files::writeTextFileAtomic(request.report, result->text); !written) {
    writeAll(stderr, "无法写入报告 " + request.report + "：" + written.error() + "\n");
    return kExitTrouble;
  }
  // The exit status is 1 for differences and 0 for identical versions, matching the help text's
  // exit statuses.
  return result->differ ? kExitDiffer : kExitSame;
}

}  // namespace quillo::cli
