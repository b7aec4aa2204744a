// The download page commands with stand-in clients: what the client is asked for, how its
// output is answered, and its failures.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/model/download_page.h"
#include "dispatch/commands.h"
#include "dispatch/fake_client.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

const std::string kPage = "http://127.0.0.1:9/quillo/";

// Builds a fresh table with only the client program and page set, so no case sees another's state.
// ImmediateExecutor runs the worker job inline, so `got` is already filled when `call` returns.
// "no answer" appears only if the dispatcher never calls back.
Reply callWith(const std::string& program, const std::string& page, const std::string& command) {
  HostServices services;
  services.modelClient.program = program;
  services.downloadPage = page;
  ImmediateExecutor executor;
  Dispatcher dispatcher(buildCommandTable(services), executor);
  std::optional<Reply> got;
  dispatcher.call(command, Json::object(), [&](Reply reply) { got.emplace(std::move(reply)); });
  return got ? std::move(*got) : Reply(fail("no answer"));
}

// `download_page_address` runs inline and never starts the client, so `/bin/false` is never run.
// The answer is the configured page string as given.
TEST(DownloadPageCommands, AnswerTheConfiguredAddress) {
  auto address = callWith("/bin/false", kPage, "download_page_address");
  ASSERT_TRUE(address.ok()) << address.error();
  EXPECT_EQ(CommandHarness::json(address), Json(kPage));
}

// If an argument is missing the script exits 3, and if a cookie, user or referer flag is present
// it exits 4. Either is a nonzero exit, which `readDownloadPage` answers with kPageUnreachable.
// The Range end 131071 is kPageBytes − 1, and the 10 is kPageTimeLimitSeconds.
TEST(DownloadPageCommands, AskForTheStartOfThePageWithoutCredentials) {
  // The stand-in answers only when asked exactly as the check needs: the page's start, no
  // cache, heads first, redirects within http(s), and the configured address.
  const FakeClient client(R"(args="$*"
for want in "--header Range: bytes=0-131071" "--header Cache-Control: no-cache" "--include" \
            "--proto =https,http" "--proto-redir =https,http" "--max-time 10" "-q" \
            "--url http://127.0.0.1:9/quillo/"; do
  case "$args" in *"$want"*) ;; *) echo "missing: $want" >&2; exit 3 ;; esac
done
case "$args" in *--cookie*|*--user*|*--referer*|*-b\ *) exit 4 ;; esac
printf 'HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-40/90\r\n\r\n<meta name="quillo-version" content="0.3.0">')");
  auto page = callWith(client.path(), kPage, "read_download_page");
  ASSERT_TRUE(page.ok()) << page.error();
  // `parsePageOutput` takes the status 206 from the head and the text from the body after the
  // blank line. `url` is what `endpointUrl` made of the configured page.
  EXPECT_EQ(CommandHarness::json(page),
            Json({{"url", kPage},
                  {"status", 206},
                  {"text", R"(<meta name="quillo-version" content="0.3.0">)"}}));
}

// Each case maps one way to fail. Exit 28 from a normal exit becomes kPageTimedOut, and any other
// failed exit becomes unreachable. A clean exit whose output has no head fails in
// `parsePageOutput`. A client that cannot be run ends unreachable. A non-http(s) address fails
// `endpointUrl` before any client starts.
TEST(DownloadPageCommands, MapClientFailuresToTheirTexts) {
  const FakeClient refused("exit 7");
  const FakeClient timedOut("exit 28");
  const FakeClient noHead("printf 'no head'");
  const struct {
    const char* why;
    std::string program;
    std::string page;
    const char* expected;
  } cases[] = {
      {"connection refused", refused.path(), kPage, model::text::kPageUnreachable},
      {"client's own time limit", timedOut.path(), kPage, model::text::kPageTimedOut},
      {"output without a head", noHead.path(), kPage, model::text::kPageUnreachable},
      {"client missing", "/nonexistent/curl", kPage, model::text::kPageUnreachable},
      {"address not http(s)", refused.path(), "ftp://127.0.0.1/quillo/",
       model::text::kPageUnreachable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto page = callWith(c.program, c.page, "read_download_page");
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error(), c.expected);
  }
}

}  // namespace
}  // namespace quillo::dispatch
