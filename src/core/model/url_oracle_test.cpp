// The URL parser against Node's built-in `URL` (a WHATWG implementation) on inputs that walk
// the parser's corners. Label `oracle`; skipped where Node is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/model/url.h"
#include "core/util/json.h"
#include "core/util/json_parse.h"

namespace quillo::model {
namespace {

// Built once, on the first call. The order matters: Node's answers come back as a JSON array and
// are matched to these inputs by index. Some entries hold raw control bytes, tabs, newlines or
// non-ASCII UTF-8, so they must travel through a file, not a command line.
const std::vector<std::string>& trickyInputs() {
  static const std::vector<std::string> inputs = {
      // schemes, case, missing parts
      "HTTP://EXAMPLE.COM",
      "hTTpS://Example.Com:443",
      "http:example.com/a",
      "http:/example.com",
      "http:\\\\example.com\\a\\b",
      "https:////example.com///x",
      "http://",
      "http:///x",
      "http://@x/",
      "http://a@@b@c/",
      "http://:80/",
      "https://h:/p",
      "ht tp://x",
      "1http://x",
      "http+x://h/p",
      "x-y.z://h/",
      "://x",
      "",
      "   ",
      "\x01http://h/\x1f",
      // userinfo and ports
      "http://user:pa:ss@h/",
      "http://us er:p%41ss@h:8080/",
      "http://a:b@c:0080/",
      "http://h:65535/",
      "http://h:65536/",
      "http://h:8o/",
      "https://h:0443/",
      "ws://h:80/",
      "wss://h:443/",
      "ftp://h:21/",
      "http://h:00000000000000000000080/",
      // IPv4 forms
      "http://1.2.3.4/",
      "http://0x7f.1/",
      "http://0177.0.0.1/",
      "http://2130706433/",
      "http://1.2.3/",
      "http://1.2.3.4.",
      "http://1.2.3.4.5/",
      "http://1.2.3.256/",
      "http://256.1.1.1/",
      "http://1.16777216/",
      "http://1.16777215/",
      "http://0x/",
      "http://0x100000000/",
      "http://4294967295/",
      "http://4294967296/",
      "http://09.1/",
      "http://foo.09/",
      "http://foo.0x/",
      "http://foo.1a/",
      "http://1.2.3.4%2E/",
      // IPv6 forms
      "http://[::1]/",
      "http://[::]/",
      "http://[1:0:0:2::3:0]/",
      "http://[1:0:0:0:2:0:0:3]/",
      "http://[0:0:0:0:0:ffff:1.2.3.4]/",
      "http://[::ffff:192.168.0.256]/",
      "http://[1::2::3]/",
      "http://[::1",
      "http://[::1]x/",
      "http://[1:2:3:4:5:6:7:8:9]/",
      "http://[1:2:3:4:5:6:7]/",
      "http://[FFFF::ABCD]:8080/",
      "http://[::1.2.3]/",
      "http://[::01.2.3.4]/",
      "http://[:1]/",
      "http://[1:]/",
      "http://[::1%25eth0]/",
      // domains, percent-encoding, IDNA
      "http://ex%41mple.com/",
      "http://ex%zzmple.com/",
      "http://%E6%B5%8B%E8%AF%95.com/",
      "http://%ff.com/",
      "http://a b/",
      "http://a<b/",
      "http://a^b/",
      "http://a|b/",
      "http://a%00b/",
      "http://a_b-c.example/",
      "http://-lead.trail-/",
      "http://./",
      "http://../",
      "http://a..b/",
      "http://xn--nxasmq6b.com/",
      "http://XN--NXASMQ6B.com/",
      "http://xn--a/",
      "http://bücher.example/",
      "http://BÜCHER.example/",
      "http://faß.de/",
      "http://例子.测试/",
      "http://Ｅｘａｍｐｌｅ．com/",
      "http://a。b/",
      // Not here: symbols such as U+2603 in a domain, which UTS #46 allows and IDNA2008 (and so
      // libidn2) refuses; see url.h.
      "http://\xe2\x80\x8b.com/",
      // paths and dot segments
      "http://h/a/./b/../c",
      "http://h/a/%2e%2E/b",
      "http://h/a/.%2e",
      "http://h/..",
      "http://h/a/b/..",
      "http://h/a/b/.",
      "http://h/a//b",
      "http://h/%2e/x",
      "http://h/a b<c>\"d`e{f}g|h^i",
      "http://h/é/%zz/%41",
      "http://h\\a\\..\\b",
      "http://h/a?b",
      "http://h/?",
      "http://h/#",
      "http://h/?q=a b'c\"d<e>",
      "http://h/#f g`h",
      "http://h/?q#f#g",
      "http://h/a\tb\nc\rd",
      "http://h/\x7f",
      // other schemes (parsed, not sent)
      "mailto:a@b.c",
      "mailto:x y",
      "foo://a b/",
      "foo://h/./a/../b",
      "foo:/a/../b",
      "foo://[::1]:99/",
      "foo://ex%41mple/",
      "foo://Host/",
      "foo:/.//p",
      "foo:?q",
      "data:,x",
      "javascript:alert(1)",
      "file:///etc/passwd",
      "file://localhost/x",
      "file://HOST/x",
      "file:c:/x",
      "file:///C|/x/../..",
      "file:/a/b",
      "file://[::1]/",
      "file://a b/",
  };
  // Hands back a reference to the static vector, so the repeated calls in the comparison loop
  // neither copy nor rebuild it.
  return inputs;
}

// The Node path comes from the QUILLO_NODE build definition; without it the empty string leads the
// test to skip.
std::string nodeProgram() {
#ifdef QUILLO_NODE
  return QUILLO_NODE;
#else
  return {};
#endif
}

TEST(UrlOracle, MatchesNodeOnTrickyInputs) {
  const std::string node = nodeProgram();
  // access with X_OK checks that the path exists and is executable, so a configured but absent
  // Node also skips rather than fails.
  if (node.empty() || ::access(node.c_str(), X_OK) != 0) GTEST_SKIP() << "skipped: no node";

  // mkdtemp rewrites the trailing six X's in place, which is why this is a writable char array and
  // not a string literal; it answers nullptr on failure.
  char dir[] = "/tmp/quillo-url-oracle-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string inputsPath = std::string(dir) + "/inputs.json";
  const std::string scriptPath = std::string(dir) + "/oracle.mjs";
  {
    // Each ofstream is a temporary that is flushed and closed at the end of its statement, so both
    // files are complete before Node reads them.
    std::ofstream(inputsPath) << dumpCompact(Json(trickyInputs()));
    // The script maps every input to `new URL(s).href`, or to null when the constructor throws.
    // The result is one JSON array entry per input, in the same order.
    std::ofstream(scriptPath)
        << "import { readFileSync } from 'node:fs';\n"
           "const inputs = JSON.parse(readFileSync(process.argv[2], 'utf8'));\n"
           "const out = inputs.map((s) => { try { return new URL(s).href; } catch { return null; } "
           "});\n"
           "process.stdout.write(JSON.stringify(out));\n";
  }
  const std::string command = node + " " + scriptPath + " " + inputsPath;
  // popen runs the command through the shell and gives a pipe to Node's standard output.
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char chunk[4096];
  // Reads in 4 KiB chunks until fread returns 0 (end of file or error), appending only the n bytes
  // actually read.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
  // pclose answers Node's exit status; anything but 0 means the script failed or was killed.
  ASSERT_EQ(::pclose(pipe), 0);
  // Both files go first, because rmdir removes only an empty directory.
  std::remove(inputsPath.c_str());
  std::remove(scriptPath.c_str());
  ::rmdir(dir);

  auto expected = parseJson(text);
  ASSERT_TRUE(expected) << text;
  // The size check keeps `(*expected)[i]` in range for every index the loop visits.
  ASSERT_EQ(expected->size(), trickyInputs().size());
  for (std::size_t i = 0; i < trickyInputs().size(); ++i) {
    const auto& input = trickyInputs()[i];
    const Json& reference = (*expected)[i];
    const auto ours = parseUrl(input);
    // Null means Node's URL threw, so parseUrl must fail too. The streamed message is built only
    // when the expectation fails, that is when `ours` holds a value.
    if (reference.is_null()) {
      EXPECT_FALSE(ours) << "'" << input << "' should fail, we gave " << serialize(*ours);
    } else if (!ours) {
      // Node accepted an input that our parser refused.
      ADD_FAILURE() << "'" << input << "' should parse as " << reference.get<std::string>();
    } else {
      // Both parsed, so the serialized form must equal Node's href byte for byte.
      EXPECT_EQ(serialize(*ours), reference.get<std::string>()) << "'" << input << "'";
    }
  }
}

}  // namespace
}  // namespace quillo::model
