/*
 * Shortens a name that is over the byte limit by trimming its stem and keeping a short enough
 * extension whole.
 */
#include "core/files/name_fit.h"

#include "core/util/utf8.h"

namespace quillo::files {

std::string fitNameToBytes(std::string_view name, std::size_t maxBytes) {
  if (name.size() <= maxBytes) return std::string(name);
  const std::size_t dot = name.rfind('.');
  const bool hasExtension =
      dot != std::string_view::npos && dot > 0 && name.size() - dot < maxBytes;
  const std::string_view extension = hasExtension ? name.substr(dot) : std::string_view();
  const std::string_view stem = hasExtension ? name.substr(0, dot) : name;
  const std::size_t stemBytes = codePointCut(stem, maxBytes - extension.size());
  std::string fitted(stem.substr(0, stemBytes));
  fitted += extension;
  return fitted;
}

}  // namespace quillo::files
