// File: download_page.h
//
// Reading the product's download page for the update check: the system's HTTP client prints
// the response heads (one per redirect or interim answer) followed by the body, and only the
// first 128 KiB of the body are wanted. The body comes back as text with any ill-formed UTF-8
// (a cut through a character, a page in another encoding) replaced by U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/util/result.h"

namespace quillo::model {

// The part of the page the check reads (the client asks for it with a Range header; a server
// that ignores the header is cut off here).
inline constexpr std::size_t kPageBytes = 131072;  // 128 KiB
// Room for the response heads in front of the body, redirects included.
inline constexpr std::size_t kPageHeadBytes = 65536;
// The check gives up after this long.
inline constexpr int kPageTimeLimitSeconds = 10;

namespace text {
inline constexpr const char* kPageUnreachable = "无法连接官网，请检查网络后重试";
inline constexpr const char* kPageTimedOut = "检查更新超时，请重试";
}  // namespace text

struct PageAnswer {
  std::uint16_t status = 0;
  std::string text;
};

// The final response's status and body from the client's output (heads included). A missing
// or broken head is kPageUnreachable.
Result<PageAnswer> parsePageOutput(std::string_view output);

}  // namespace quillo::model
