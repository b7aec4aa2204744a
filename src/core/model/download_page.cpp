/*
 * Turns the HTTP client's printed output, heads first and body last, into the final response.
 * parsePageOutput reads each head's status with statusOf, skips interim answers and followed
 * redirects, cuts the body to kPageBytes and passes it through wellFormed, so only valid UTF-8
 * comes back.
 */
#include "core/model/download_page.h"

#include <string_view>

#include "core/util/utf8.h"

namespace quillo::model {

namespace {

// "HTTP/1.1 206 Partial Content" or "HTTP/2 200": the three digits after the first space.
int statusOf(std::string_view head) {
  // Only the three characters after the first space count: "HTTP/2 200" has its space at 6 and
  // digits at 7 to 9, and 6 + 4 equals its size of 10, so it just fits.
  if (head.substr(0, 5) != "HTTP/") return -1;
  const std::size_t space = head.find(' ');
  if (space == std::string_view::npos || space + 4 > head.size()) return -1;
  int status = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    if (head[i] < '0' || head[i] > '9') return -1;
    status = status * 10 + (head[i] - '0');
  }
  return status;
}

std::string wellFormed(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    char32_t c = 0;
    const std::size_t next = nextCodePoint(bytes, pos, c);
    // A U+FFFD reported after a single byte stands for a byte that could not be decoded and is
    // replaced. A real U+FFFD in the input spans three bytes and is copied as it is.
    if (c == kReplacementCharacter && next == pos + 1) {
      appendUtf8(out, kReplacementCharacter);
    } else {
      out.append(bytes.substr(pos, next - pos));
    }
    pos = next;
  }
  return out;
}

}  // namespace

Result<PageAnswer> parsePageOutput(std::string_view output) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t end = output.find("\r\n\r\n", pos);
    if (end == std::string_view::npos) return fail(text::kPageUnreachable);
    const int status = statusOf(output.substr(pos, end - pos));
    // statusOf's -1, and any value below 100, means the head cannot be used.
    if (status < 100) return fail(text::kPageUnreachable);
    const std::size_t body = end + 4;
    // Interim answers, and redirects the client followed, are followed by the next head.
    const bool another = output.substr(body, 5) == "HTTP/";
    // A 1xx or 3xx head is final when no further head follows, so a redirect the client did not
    // follow keeps its own body.
    if ((status < 200 || (status >= 300 && status < 400)) && another) {
      pos = body;
      continue;
    }
    std::string_view bytes = output.substr(body);
    // The cut comes before wellFormed, so a character split at 128 KiB ends the text with U+FFFD.
    if (bytes.size() > kPageBytes) bytes = bytes.substr(0, kPageBytes);
    return PageAnswer{static_cast<std::uint16_t>(status), wellFormed(bytes)};
  }
}

}  // namespace quillo::model
