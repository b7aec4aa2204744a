/*
 * Checks `parseJson` against the library's own parser: for accepted text both must dump to the
 * same compact bytes. It also checks that text which is not JSON always gets the one fixed
 * message, and that nesting is accepted up to `kMaxJsonDepth` and refused past it with the depth
 * message. The last test covers an object of 100,000 keys.
 */
#include "core/util/json_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace quillo {
namespace {

TEST(ParseJson, GivesTheLibraryParsersValueInTheSameOrder) {
  const char* const texts[] = {
      R"({"b":1,"a":[1,2,{"z":null,"y":true}],"c":{"k":"v"}})",
      R"({"dup":1,"other":2,"dup":3})",  // first position, last value
      R"([{"x":{"x":{"x":[]}}},{},[],"",0,-1,18446744073709551615,1.5e300,-0.0])",
      R"({"text":"\u4e2d\u6587 \"quoted\" \\ \n","emoji":"\ud83d\ude00","raw":"织痕"})",
      R"("just a string")",
      R"(  {"spaces" : [ 1 , 2 ] }  )",
      R"(42)",
  };
  for (const char* text : texts) {
    const Json expected = Json::parse(text);
    const auto parsed = parseJson(text);
    ASSERT_TRUE(parsed.ok()) << text;
    // Comparing compact dumps checks member order and the first-position, last-value rule for
    // duplicates, not just equal values.
    EXPECT_EQ(dumpCompact(*parsed), dumpCompact(expected)) << text;
  }
}

// Empty text, an unclosed object, a missing value, a trailing comma, trailing text, a cut literal,
// a string holding an invalid UTF-8 byte and single quotes all get the same message.
TEST(ParseJson, RefusesWhatIsNotJson) {
  const char* const texts[] = {"",    "{",        "{\"a\":}", "[1,]", "{\"a\":1} trailing",
                               "nul", "\"\xff\"", "{'a':1}"};
  for (const char* text : texts) {
    const auto parsed = parseJson(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), "请求不是有效的 JSON 对象") << text;
  }
}

TEST(ParseJson, BoundsNestingInEveryPart) {
  // Builds `depth` openers, a 1, then `depth` closers: nested(2, "[", "]") gives "[[1]]".
  const auto nested = [](std::size_t depth, const std::string& open, const std::string& close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += "1";
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
  };
  const std::string deepest = nested(kMaxJsonDepth, "[", "]");
  const std::string tooDeep = nested(kMaxJsonDepth + 1, "[", "]");
  // Spells out 256, so this test fails if `kMaxJsonDepth` changes without the message.
  const std::string message = "请求嵌套过深：数组和对象最多嵌套 256 层";
  struct Case {
    const char* why;
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {"arrays at the bound", deepest, true},
      {"objects at the bound", nested(kMaxJsonDepth, R"({"k":)", "}"), true},
      {"one array more", tooDeep, false},
      {"a deep id beside the command", R"({"id":)" + nested(50000, "[", "]") + R"(,"cmd":"x"})",
       false},
      {"deep arguments", R"({"cmd":"x","args":{"a":)" + nested(50000, R"({"k":)", "}") + "}}",
       false},
      // Refused for depth before the parser ever reaches the missing brackets.
      {"deep and unfinished", nested(50000, "[", "]").substr(0, 50000), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto parsed = parseJson(c.text);
    EXPECT_EQ(parsed.ok(), c.accepted);
    // The message is checked only when a refusal was expected and happened; a wrong acceptance is
    // already reported above.
    if (!c.accepted && !parsed.ok()) {
      EXPECT_EQ(parsed.error(), message);
    }
  }
}

TEST(ParseJson, BuildsLargeKeyedMapsWholeAndInOrder) {
  // A line → paragraph map of a long document: one key per line.
  std::string text = "{";
  const int count = 100000;
  for (int i = 0; i < count; ++i)
    text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i % 7);
  // Repeats key "5" at the end with 99: the size must stay at `count`, "5" must keep its place,
  // and its value must become 99.
  text += ",\"5\":99}";
  const auto result = parseJson(text);
  ASSERT_TRUE(result.ok());
  const Json& parsed = *result;
  ASSERT_TRUE(parsed.is_object());
  ASSERT_EQ(parsed.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(parsed.begin().key(), "0");
  // The last member is still "99999", so the duplicate did not move "5" to the end.
  EXPECT_EQ((--parsed.end()).key(), std::to_string(count - 1));
  EXPECT_EQ(parsed.at("5"), 99);
  // 99999 % 7 is 4.
  EXPECT_EQ(parsed.at("99999"), 99999 % 7);
}

}  // namespace
}  // namespace quillo
