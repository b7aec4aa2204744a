/*
 * Reads a link's target through the root's descriptor and compares targets component by component.
 * readLinkTarget grows its buffer until readlinkat answers fewer bytes than the buffer holds.
 * sameLinkTarget splits both strings with componentsOf and compares the results without touching
 * the disk.
 */
#include "core/folders/link_target.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quillo::folders {

namespace {

struct Components {
  bool absolute = false;
  std::vector<std::string_view> parts;
  bool operator==(const Components&) const = default;
};

Components componentsOf(std::string_view target) {
  Components result;
  result.absolute = !target.empty() && target.front() == '/';
  std::size_t start = 0;
  while (start <= target.size()) {
    std::size_t end = target.find('/', start);
    if (end == std::string_view::npos) end = target.size();
    const std::string_view part = target.substr(start, end - start);
    // A "." is kept only as the first part of a relative target, so "./x" gives {".", "x"} while
    // "x/./y" and "/./x" give {"x", "y"} and {"x"}. Empty parts from doubled or trailing "/" are
    // dropped.
    const bool leadingDot = part == "." && result.parts.empty() && !result.absolute;
    if (!part.empty() && (part != "." || leadingDot)) result.parts.push_back(part);
    start = end + 1;
  }
  return result;
}

}  // namespace

Result<std::string> readLinkTarget(const FolderRoot& root, const std::string& path) {
  // A link's target length is unknown until read; readlinkat truncates silently, so grow the
  // buffer until the answer fits with room to spare.
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t got = ::readlinkat(root.fd(), path.c_str(), buffer.data(), buffer.size());
    if (got < 0) return folderError(root.pathOf(path), errno);
    // An answer equal to the buffer size may be cut short, so only a shorter one is taken.
    if (static_cast<std::size_t>(got) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(got));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool sameLinkTarget(std::string_view a, std::string_view b) {
  return componentsOf(a) == componentsOf(b);
}

}  // namespace quillo::folders
