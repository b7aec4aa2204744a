#include "core/util/size_label.h"

namespace quillo {

namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * 1024;

// bytes / unit with one decimal, computed on integers so that exact halves round up instead
// of following the binary rounding of a double.
std::string oneDecimal(std::uint64_t bytes, std::uint64_t unit) {
  const std::uint64_t whole = bytes / unit;
  const std::uint64_t rest = bytes % unit;  // < unit ≤ 2^20, so rest * 10 cannot overflow
  std::uint64_t tenths = whole * 10 + (rest * 10) / unit;
  if (2 * ((rest * 10) % unit) >= unit) ++tenths;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace

std::string formatSize(std::uint64_t bytes) {
  if (bytes < kKiB) return std::to_string(bytes) + " B";
  if (bytes < kMiB) return oneDecimal(bytes, kKiB) + " KB";
  return oneDecimal(bytes, kMiB) + " MB";
}

}  // namespace quillo
