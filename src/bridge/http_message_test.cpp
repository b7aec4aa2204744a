/*
 * Exercises parseRequestHead and its accessors on hand-written heads, checks which malformed heads
 * are refused, and checks how keep-alive and serialized error text come out.
 */
#include "bridge/http_message.h"

#include <gtest/gtest.h>

namespace quillo::bridge {
namespace {

TEST(HttpMessage, ParsesTheRequestHead) {
  // "%5F" must decode to '_' in the path, the token's "%20" to a space, and the padded
  // X-Quillo-Token value must be trimmed.
  auto request = parseRequestHead(
      "POST /invoke/read%5Flocal_file?token=ab%20c&x HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n"
      "X-Quillo-Token:  t1 \r\nCookie: a=1; quillo_token=zz; b=2\r\nConnection: close");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->path, "/invoke/read_local_file");
  EXPECT_EQ(request->queryParam("token"), "ab c");
  EXPECT_EQ(request->queryParam("x"), "");
  EXPECT_EQ(request->queryParam("missing"), "");
  EXPECT_EQ(request->header("host"), "127.0.0.1:8080");
  EXPECT_EQ(request->header("x-quillo-token"), "t1");
  EXPECT_EQ(request->cookie("quillo_token"), "zz");
  EXPECT_FALSE(request->keepAlive());
}

TEST(HttpMessage, RefusesMalformedHeads) {
  // In order these fail for a missing target, a missing version, an unsupported version, a path
  // without '/', bad hex, a cut-off escape, and a header line with no colon.
  for (const char* head : {"GET", "GET /a", "GET /a HTTP/2", "GET a HTTP/1.1", "GET /%zz HTTP/1.1",
                           "GET /%4 HTTP/1.1", "GET / HTTP/1.1\r\nno colon here"}) {
    SCOPED_TRACE(head);
    EXPECT_FALSE(parseRequestHead(head).has_value());
  }
}

TEST(HttpMessage, KeepAliveFollowsTheVersionDefault) {
  EXPECT_TRUE(parseRequestHead("GET / HTTP/1.1")->keepAlive());
  EXPECT_FALSE(parseRequestHead("GET / HTTP/1.0")->keepAlive());
  EXPECT_TRUE(parseRequestHead("GET / HTTP/1.0\r\nConnection: Keep-Alive")->keepAlive());
}

TEST(HttpMessage, SerialisesErrorsAsUtf8Text) {
  const std::string wire = HttpResponse::text(400, "请选择文件").serialize(true);
  EXPECT_EQ(wire.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u);
  EXPECT_NE(wire.find("Content-Type: text/plain; charset=utf-8\r\n"), std::string::npos);
  // Each of the five characters takes three bytes in UTF-8, so the body is 15 bytes long.
  EXPECT_NE(wire.find("Content-Length: 15\r\n"), std::string::npos);
  EXPECT_EQ(wire.substr(wire.size() - 15), "请选择文件");
}

}  // namespace
}  // namespace quillo::bridge
