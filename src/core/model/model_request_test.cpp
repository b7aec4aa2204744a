/*
 * Checks the model request helpers. It covers endpointUrl normalisation and refusal, the exact
 * configuration text clientConfig writes, header refusal and the order of checks, quoting, key
 * sorting in byte order at every depth, and the split of the client's output into status and body.
 */
#include "core/model/model_request.h"

#include <gtest/gtest.h>

#include "core/util/json_parse.h"

namespace quillo::model {
namespace {

// Test inputs are literals meant to parse; value() is taken without checking.
Json parsed(std::string_view text) { return parseJson(text).value(); }

TEST(ModelEndpoint, NormalisesHttpUrlsAndRefusesTheRest) {
  const struct {
    const char* input;
    const char* expected;  // normalised URL, or the error text
  } cases[] = {
      {"HTTP://EXAMPLE.COM", "http://example.com/"},
      {"https://Api.Example.com:443/v1/./chat/../messages", "https://api.example.com/v1/messages"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
      {"http://[0:0::1]:80/x", "http://[::1]/x"},
      {"http://例子.测试/a b?q=\"x\"", "http://xn--fsqu00a.xn--0zwm56d/a%20b?q=%22x%22"},
      {"  http://h/\tp\n ", "http://h/p"},
      {"ftp://example.com/", text::kNotHttp},
      {"mailto:someone@example.com", text::kNotHttp},
      {"file:///etc/passwd", text::kNotHttp},
      {"data:text/plain,hi", text::kNotHttp},
      {"", text::kBadUrl},
      {"example.com/v1", text::kBadUrl},
      {"http://", text::kBadUrl},
      {"http://exa mple.com/", text::kBadUrl},
      {"http://[::1/", text::kBadUrl},
      {"http://1.2.3.256/", text::kBadUrl},
      {"http://h:65536/", text::kBadUrl},
      {"http://user@/", text::kBadUrl},
  };
  // The cases cover an upper-case scheme and host, dropped default ports, resolved dot segments,
  // IPv6 compression, IDNA labels, percent-encoding of path and query, stripped whitespace,
  // non-http schemes, and malformed hosts and ports.
  for (const auto& c : cases) {
    auto url = endpointUrl(c.input);
    // Comparing value() on success, or error() on failure, with one column means an unexpected
    // failure shows its error text.
    EXPECT_EQ(url ? url.value() : url.error(), c.expected) << c.input;
  }
}

TEST(ModelClientConfig, WritesUrlSortedHeadersAndSortedBodyQuoted) {
  const Json headers = parsed(
      R"({"x-api-key":"k\"ey\\1","Content-Type":"application/json","anthropic-version":"2023-06-01"})");
  // The body's "n":1.50 comes back as 1.5, and its members sort to messages, model, n, stream.
  // Inside the message, content sorts before role.
  const Json body = parsed(
      R"({"model":"m","messages":[{"role":"user","content":"a\nb \"q\""}],"stream":false,"n":1.50})");
  // Scheme and host are lower-cased, the non-default port 8080 is kept, and "/" is added as the
  // path.
  auto config = clientConfig("HTTP://Example.COM:8080", headers, body);
  ASSERT_TRUE(config) << config.error();
  // Each value is JSON-escaped first and config-quoted second. So the content's line feed, written
  // \n in JSON, arrives as \\n, and its escaped quotes gain a second layer of backslashes.
  EXPECT_EQ(config.value(),
            "url = \"http://example.com:8080/\"\n"
            "header = \"Content-Type: application/json\"\n"
            "header = \"anthropic-version: 2023-06-01\"\n"
            "header = \"x-api-key: k\\\"ey\\\\1\"\n"
            "data-binary = \"{\\\"messages\\\":[{\\\"content\\\":\\\"a\\\\nb \\\\\\\"q\\\\\\\"\\\","
            "\\\"role\\\":\\\"user\\\"}],\\\"model\\\":\\\"m\\\",\\\"n\\\":1.5,\\\"stream\\\":"
            "false}\"\n");
}

TEST(ModelClientConfig, RefusesHeadersOutsideTheListOrWithControls) {
  const struct {
    const char* reason;
    const char* headers;
  } refused[] = {
      {"name in lower case", R"({"authorization":"Bearer k"})"},
      {"name in other case", R"({"X-Api-Key":"k"})"},
      {"name not listed", R"({"Accept":"*/*"})"},
      {"line feed", R"({"Authorization":"Bearer k\nX: y"})"},
      {"carriage return", R"({"Authorization":"a\rb"})"},
      {"tab", R"({"Authorization":"a\tb"})"},
      {"delete", R"({"x-api-key":"a\u007fb"})"},
      {"next line U+0085", R"({"x-api-key":"a\u0085b"})"},
      {"U+009F", R"({"x-api-key":"\u009f"})"},
  };
  for (const auto& c : refused) {
    // The body is Json(nullptr), so only the header check can fail here.
    auto config = clientConfig("https://h/", parsed(c.headers), Json(nullptr));
    ASSERT_FALSE(config) << c.reason;
    EXPECT_EQ(config.error(), text::kBadHeader) << c.reason;
  }
  // Characters next to the refused ranges pass: U+00A0, U+00FF, CJK, "~".
  EXPECT_TRUE(clientConfig("https://h/", parsed(R"({"x-api-key":"\u00a0\u00ff键~"})"), Json()));
  // The URL is judged first.
  auto both = clientConfig("gopher://h/", parsed(R"({"accept":"x"})"), Json());
  ASSERT_FALSE(both);
  EXPECT_EQ(both.error(), text::kNotHttp);
}

TEST(ModelClientConfig, QuotingEscapesOnlyBackslashQuoteAndLineBreaks) {
  // The tab stays as it is, since only the four listed characters are escaped.
  EXPECT_EQ(quoteConfigText("a\\b\"c\nd\re\tf"), "a\\\\b\\\"c\\nd\\re\tf");
  // Backslashes first: a quote's new backslash is not doubled again.
  EXPECT_EQ(quoteConfigText("\\\""), "\\\\\\\"");
}

TEST(ModelClientConfig, BodyKeysSortInByteOrderAtEveryDepth) {
  const Json body = parsed(
      R"({"z":{"b":[{"y":1,"x":2}],"a":null},"é":0,"Z":-3,"a":"文字\u0001","":1e100,"m":[3,2.25,true]})");
  // Byte order puts the empty key first and "Z" before the lower-case keys. "é", whose first byte
  // is above 0x7F, comes last. Numbers are printed again, so 1e100 becomes 1e+100.
  EXPECT_EQ(
      sortedCompactJson(body),
      R"({"":1e+100,"Z":-3,"a":"文字\u0001","m":[3,2.25,true],"z":{"a":null,"b":[{"x":2,"y":1}]},"é":0})");
}

TEST(ModelClientOutput, SplitsAtTheLastLineFeed) {
  const struct {
    std::string output;
    int status;  // -1: failure
    const char* expected;
  } cases[] = {
      {"{\"ok\":1}\n200", 200, "{\"ok\":1}"},
      {"line\n\n401", 401, "line\n"},
      {"\n000", 0, ""},
      {"a\n+65535", 65535, "a"},
      {"a\n00000204", 204, "a"},
      {"no line feed", -1, text::kIncomplete},
      {"a\n", -1, text::kBadStatus},
      {"a\n65536", -1, text::kBadStatus},
      {"a\n-1", -1, text::kBadStatus},
      {"a\n2 0", -1, text::kBadStatus},
      {"a\n+", -1, text::kBadStatus},
      {"\xef\xbf\xbd\n200", 200, "\xef\xbf\xbd"},  // U+FFFD itself is text
      {"\xff\n200", -1, text::kBadEncoding},
      {"\xed\xa0\x80\n200", -1, text::kBadEncoding},
  };
  // The cases cover a body with its own line feeds, an empty body, the optional plus, leading
  // zeros, the 65535 bound, and a missing or broken status. Ill-formed bytes fail before the
  // split, while a literal U+FFFD passes.
  for (const auto& c : cases) {
    auto answer = parseClientOutput(c.output);
    if (c.status < 0) {
      ASSERT_FALSE(answer) << c.output;
      EXPECT_EQ(answer.error(), c.expected) << c.output;
    } else {
      ASSERT_TRUE(answer) << c.output << ": " << answer.error();
      EXPECT_EQ(answer->first, c.status) << c.output;
      EXPECT_EQ(answer->second, c.expected) << c.output;
    }
  }
}

}  // namespace
}  // namespace quillo::model
