/*
 * Decides whether every path would be read as plain text, using the reader's own sniffing and
 * name-based classification, so quillo can keep the comparison in process. It also supplies a
 * reader that accepts only text. allPlainText stops at the first path that is not text.
 */
#include "cli/plain_text.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/intake/families.h"
#include "core/util/json_read.h"

namespace quillo::cli {

namespace {

std::string lastPart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool readsAsPlainText(const std::string& path) {
  // Only the first kSniffBytes bytes are read. A shorter file gives a smaller size, and a file
  // that fails to open gives zero, so sniffing sees only what was actually read.
  std::array<char, intake::kSniffBytes> head{};
  std::size_t size = 0;
  // Only regular files are opened: a FIFO would block, or lose the bytes read here.
  std::error_code error;
  // A missing path or any other non-file counts as text, so the text reader reports the problem
  // itself.
  if (!std::filesystem::is_regular_file(path, error)) return true;
  if (std::ifstream in(path, std::ios::binary); in) {
    in.read(head.data(), head.size());
    size = static_cast<std::size_t>(in.gcount());
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(head.data()),
                                            size);
  const auto sniffed = intake::sniffFileType(bytes);
  return intake::classifyFile(lastPart(path), sniffed.value_or("")).family == intake::kFamilyText;
}

}  // namespace

bool allPlainText(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    if (!readsAsPlainText(path)) return false;
  }
  return true;
}

Result<intake::ReadVersion> readPlainTextVersion(const std::string& path,
                                                 const intake::ReadHooks& /*hooks*/) {
  QUILLO_TRY(auto read, intake::readTextVersionPath(path));
  // An empty result means the file stopped being text between allPlainText and this read.
  if (!read) return fail("「" + lastPart(path) + "」在比较时已被替换为其他类型的文件，请重新比较");
  return std::move(*read);
}

}  // namespace quillo::cli
