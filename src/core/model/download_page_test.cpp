/*
 * Table test of parsePageOutput. Each case gives the client output and either the expected status
 * and text, or -1 for output refused with kPageUnreachable. The cases cover ranged and HTTP/2
 * heads, redirect and interim chains, the 128 KiB cut and byte-wise U+FFFD replacement.
 */
#include "core/model/download_page.h"

#include <gtest/gtest.h>

#include <string>

namespace quillo::model {
namespace {

struct PageCase {
  const char* why;
  std::string output;
  int status;  // -1: refused
  std::string text;
};

TEST(DownloadPage, ReadsTheFinalResponse) {
  // Ten bytes more than kPageBytes, standing for a server that ignored the Range header.
  const std::string big(kPageBytes + 10, 'x');
  const PageCase cases[] = {
      {"a ranged answer", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-4/9\r\n\r\n<a>é",
       206, "<a>é"},
      {"HTTP/2 head", "HTTP/2 200\r\ncontent-type: text/html\r\n\r\nok", 200, "ok"},
      {"redirect followed",
       "HTTP/1.1 301 Moved\r\nLocation: /q/\r\n\r\nHTTP/1.1 200 OK\r\n\r\npage", 200, "page"},
      {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\n\r\ngone",
       404, "gone"},
      {"a redirect not followed keeps its body", "HTTP/1.1 302 Found\r\n\r\nmoved", 302, "moved"},
      {"empty body", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
      {"range ignored: cut at 128 KiB", "HTTP/1.1 200 OK\r\n\r\n" + big, 200,
       std::string(kPageBytes, 'x')},
      {"cut through a character, bad bytes: one U+FFFD per byte",
       "HTTP/1.1 200 OK\r\n\r\na\xE4\xB8z\xFF", 200, "a\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD"},
      {"no head at all", "", -1, ""},
      {"head never ends", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", -1, ""},
      {"not an HTTP head", "<html>\r\n\r\n", -1, ""},
      {"status not digits", "HTTP/1.1 2x0 OK\r\n\r\nbody", -1, ""},
  };
  for (const auto& c : cases) {
    // The case's reason is attached to every failure reported inside this iteration.
    SCOPED_TRACE(c.why);
    auto answer = parsePageOutput(c.output);
    // Refused cases are compared with the exact text, so a failure carrying any other error text
    // also fails the test.
    if (c.status < 0) {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), text::kPageUnreachable);
      continue;
    }
    // ASSERT ends this case before a failed answer is dereferenced, and it prints the error text.
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->text, c.text);
  }
}

}  // namespace
}  // namespace quillo::model
