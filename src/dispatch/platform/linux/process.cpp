/*
 * Starts external programs with posix_spawn, without a shell, in two ways. runAndWait starts one
 * and blocks in waitpid until it ends, with its streams either inherited or sent to /dev/null.
 * runPiped feeds a string to the child's standard input and collects its standard output through
 * non-blocking pipes driven by poll, under one deadline and an output cap. Fd, Child and
 * SigpipeBlock are scope guards, so any early return closes the descriptors, kills and reaps the
 * child, and restores the signal mask, in reverse order of creation. The parent closes its copies
 * of the child's pipe ends right after the spawn, which lets each side see end-of-file.
 */
#include "dispatch/platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include "core/util/system_error.h"

// Passed to every spawn, so children get this process's environment.
extern char** environ;

namespace quillo::platform {

namespace {

// The argument vector posix_spawn takes: the program, its arguments, a null pointer. It points
// into the strings given, which outlive the spawn.
std::vector<char*> argvOf(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // Two more than the arguments: the program itself and the final null.
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

Result<ExitStatus> runAndWait(const std::string& program, const std::vector<std::string>& args,
                              Stdio stdio) {
  auto argv = argvOf(program, args);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Each standard stream is opened on /dev/null in the child; with Inherit no actions are added
  // and the child keeps ours.
  if (stdio == Stdio::Discard) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno, and takes `program` as a path
  // without searching PATH.
  const int spawnError =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) return fail(systemErrorText(spawnError));

  int status = 0;
  // Retried only when a signal interrupted the wait; any other failure is reported with its system
  // text.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(systemErrorText(errno));
  }
  ExitStatus result;
  result.exitedNormally = WIFEXITED(status);
  // A child ended by a signal has no exit code, so -1 is stored.
  result.code = result.exitedNormally ? WEXITSTATUS(status) : -1;
  return result;
}

namespace {

// Owns one descriptor, -1 when empty, and closes it on reset, on adopt and on destruction.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void adopt(int fd) {
    reset();
    fd_ = fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

bool makePipe(Pipe& pipe) {
  std::array<int, 2> fds{};
  // Close-on-exec keeps both ends out of every exec'd child; the child's dup2 copies onto 0 and 1
  // do not carry the flag, so only those survive. On failure `pipe` is left unchanged.
  if (::pipe2(fds.data(), O_CLOEXEC) != 0) return false;
  pipe.read.adopt(fds[0]);
  pipe.write.adopt(fds[1]);
  return true;
}

bool setNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  // The existing flags are kept and O_NONBLOCK is added; a failed read of the flags counts as
  // failure.
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Kills the child (unless it was reaped) and always reaps it, so no run leaves a zombie or a
// stray client behind, whatever path it returns by.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { killAndReap(); }

  void killAndReap() {
    // SIGKILL is sent even if the child has already exited: an unreaped child keeps its pid, so
    // the signal cannot reach another process.
    if (reaped_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }

  // Reaps the child if it has ended; false while it runs.
  bool tryReap(ExitStatus& out) {
    int status = 0;
    pid_t got = 0;
    do {
      // WNOHANG returns 0 while the child runs; EINTR is retried.
      got = ::waitpid(pid_, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0) return false;
    reaped_ = true;
    // A failed waitpid also ends the wait, counted as an abnormal end with code -1.
    out.exitedNormally = got > 0 && WIFEXITED(status);
    out.code = out.exitedNormally ? WEXITSTATUS(status) : -1;
    return true;
  }

 private:
  pid_t pid_;
  bool reaped_ = false;
};

// A write to a pipe whose reader is gone raises SIGPIPE, which would end the whole process.
// While a run writes, the signal is blocked for this thread only, and one it raised is taken
// off the thread's pending set before the old mask returns.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipeSet_);
    sigaddset(&pipeSet_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    // Remembers a SIGPIPE already pending before this run, so the destructor takes away only one
    // this run raised.
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &pipeSet_, &old_);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;
  ~SigpipeBlock() {
    // A zero timeout takes the pending signal without waiting, before the old mask could let it be
    // delivered.
    if (raised_ && !wasPending_) {
      const timespec zero{};
      while (::sigtimedwait(&pipeSet_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  void raised() { raised_ = true; }

 private:
  sigset_t pipeSet_{};
  sigset_t old_{};
  bool wasPending_ = false;
  bool raised_ = false;
};

}  // namespace

PipedRun runPiped(const std::string& program, const std::vector<std::string>& args,
                  std::string_view input, const PipeLimits& limits) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers writing, reading and reaping together.
  const auto deadline = Clock::now() + limits.timeLimit;
  PipedRun run;
  // Records the outcome and moves the run out; every return goes through it.
  const auto end = [&run](PipedRun::Outcome outcome) {
    run.outcome = outcome;
    return std::move(run);
  };

  Pipe in;
  if (!makePipe(in)) return end(PipedRun::Outcome::NoInputPipe);
  Pipe out;
  if (!makePipe(out)) return end(PipedRun::Outcome::CannotStart);

  auto argv = argvOf(program, args);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads its standard input from `in` and writes its standard output into `out`.
  posix_spawn_file_actions_adddup2(&actions, in.read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Closes every descriptor above standard error in the child, including ones other code opened
  // without close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  // The child starts with no blocked signals and SIGPIPE at its default, whatever this
  // process or thread set for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
  // Without these flags the signal mask and default set above are ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int spawnError =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawnError != 0) return end(PipedRun::Outcome::CannotStart);
  // From here every return kills and reaps the child through the guard.
  Child child(pid);
  // Without closing the parent's copies of the child's ends, the output read would never see
  // end-of-file while our own write end stayed open.
  in.read.reset();
  out.write.reset();
  // Non-blocking ends let a write or read return at once instead of stalling past the deadline.
  if (!setNonBlocking(in.write.get()) || !setNonBlocking(out.read.get())) {
    return end(PipedRun::Outcome::ReadFailed);
  }

  SigpipeBlock sigpipe;
  std::size_t written = 0;
  // With nothing to write, the input is closed at once so the child sees end-of-file.
  if (input.empty()) in.write.reset();
  bool outputOpen = true;
  std::array<char, 65536> chunk{};
  while (outputOpen) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return end(PipedRun::Outcome::TimedOut);
    std::array<pollfd, 2> fds{};
    nfds_t count = 0;
    fds[count++] = pollfd{out.read.get(), POLLIN, 0};
    if (in.write.get() >= 0) fds[count++] = pollfd{in.write.get(), POLLOUT, 0};
    // Each wait lasts at most a second or the time left, whichever is less; with 2500 ms left it
    // waits 1000 ms.
    const int ready =
        ::poll(fds.data(), count, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return end(PipedRun::Outcome::ReadFailed);
    }
    // Any event on the input counts, including an error or hang-up, which the write then reports
    // as EPIPE.
    if (count == 2 && fds[1].revents != 0) {
      const ssize_t n = ::write(in.write.get(), input.data() + written, input.size() - written);
      if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // Marks the SIGPIPE this write raised so the guard takes it off the pending set.
        if (errno == EPIPE) sigpipe.raised();
        return end(PipedRun::Outcome::WriteFailed);
      }
      if (n > 0) written += static_cast<std::size_t>(n);
      // Partial writes advance `written`; once all is written the input is closed so the child
      // sees end-of-file.
      if (written == input.size()) in.write.reset();
    }
    if (fds[0].revents != 0) {
      const ssize_t n = ::read(out.read.get(), chunk.data(), chunk.size());
      if (n < 0 && errno != EAGAIN && errno != EINTR) return end(PipedRun::Outcome::ReadFailed);
      // End-of-file on the output ends the loop.
      if (n == 0) outputOpen = false;
      if (n > 0) {
        run.output.append(chunk.data(), static_cast<std::size_t>(n));
        // Checked after appending, so the output may pass the cap by up to one chunk: with a cap
        // of 100, a 4096-byte read stops the run.
        if (run.output.size() > limits.maxOutputBytes) {
          return end(PipedRun::Outcome::OutputTooLarge);
        }
      }
    }
  }
  // Its output is closed, so the program is ending; if it did not take all of the input, the
  // input never arrived whole.
  if (in.write.get() >= 0 && written < input.size()) return end(PipedRun::Outcome::WriteFailed);
  // Reaps the child every 2 ms, until it ends or the deadline passes.
  in.write.reset();
  while (!child.tryReap(run.status)) {
    if (Clock::now() >= deadline) return end(PipedRun::Outcome::TimedOut);
    const timespec pause{0, 2'000'000};
    ::nanosleep(&pause, nullptr);
  }
  return end(PipedRun::Outcome::Finished);
}

}  // namespace quillo::platform
