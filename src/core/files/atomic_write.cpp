#include "core/files/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/files/name_fit.h"
#include "core/util/system_error.h"
#include "core/util/utf8.h"

namespace quillo::files {

namespace {

// The file actually replaced: the destination of a symbolic link, else the path itself.
std::string resolveTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;  // a dangling link is replaced like any other entry
  std::string target(resolved);
  std::free(resolved);
  return target;
}

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary file's name: hidden, beside the target, recognisably its own. The target's
// name is shortened (at a character boundary) so that prefix and suffix still fit a file
// system's 255-byte name limit when the target's name is near it.
std::string temporaryPattern(const std::string& directory, const std::string& target) {
  constexpr std::string_view kSuffix = ".XXXXXX";
  std::string name = baseNameOf(target);
  const std::size_t room = kMaxNameBytes - 1 - kSuffix.size();  // 1 for the leading "."
  name.resize(codePointCut(name, room));
  return directory + "/." + name + std::string(kSuffix);
}

mode_t currentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Writes all of `text`, retrying short writes and interruptions.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Removes the temporary file on every path that does not end in a successful rename.
class TempFile {
 public:
  explicit TempFile(const std::string& pattern) : name_(pattern.begin(), pattern.end()) {
    name_.push_back('\0');
    fd_ = mkostemp(name_.data(), O_CLOEXEC);  // not inherited by programs the host starts
    created_ = fd_ >= 0;
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (created_ && !committed_) unlink(name_.data());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool opened() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const char* name() const { return name_.data(); }
  // Closes the descriptor, reporting a failure of the final flush.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void committed() { committed_ = true; }

 private:
  std::vector<char> name_;
  int fd_ = -1;
  bool created_ = false;  // only a file mkstemp made is ever removed
  bool committed_ = false;
};

}  // namespace

Result<Unit> writeTextFileAtomic(const std::string& path, std::string_view text) {
  const std::string target = resolveTarget(path);
  const std::string directory = directoryOf(target);

  // The final mode: an existing file keeps its own, a new one gets what open(O_CREAT) would.
  mode_t mode = 0666 & ~currentUmask();
  struct stat existing {};
  if (stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return fail(systemErrorText(EISDIR));
    mode = existing.st_mode & 07777;
  }

  TempFile temp(temporaryPattern(directory, target));
  if (!temp.opened()) return fail(systemErrorText(errno));
  if (fchmod(temp.fd(), mode) != 0 || !writeAll(temp.fd(), text) || fsync(temp.fd()) != 0) {
    return fail(systemErrorText(errno));
  }
  if (!temp.close()) return fail(systemErrorText(errno));
  if (rename(temp.name(), target.c_str()) != 0) return fail(systemErrorText(errno));
  temp.committed();

  // Make the rename itself durable. The new content is already in place, so a directory that
  // cannot be synced is not a failure of the write.
  const int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return Unit{};
}

}  // namespace quillo::files
