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
    const Json parsed = parseJson(text);
    EXPECT_EQ(dumpCompact(parsed), dumpCompact(expected)) << text;
  }
}

TEST(ParseJson, RefusesWhatIsNotJson) {
  const char* const texts[] = {"",    "{",        "{\"a\":}", "[1,]", "{\"a\":1} trailing",
                               "nul", "\"\xff\"", "{'a':1}"};
  for (const char* text : texts) EXPECT_TRUE(parseJson(text).is_discarded()) << text;
}

TEST(ParseJson, BuildsLargeKeyedMapsWholeAndInOrder) {
  // A line → paragraph map of a long document: one key per line.
  std::string text = "{";
  const int count = 100000;
  for (int i = 0; i < count; ++i)
    text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i % 7);
  text += ",\"5\":99}";
  const Json parsed = parseJson(text);
  ASSERT_TRUE(parsed.is_object());
  ASSERT_EQ(parsed.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(parsed.begin().key(), "0");
  EXPECT_EQ((--parsed.end()).key(), std::to_string(count - 1));
  EXPECT_EQ(parsed.at("5"), 99);
  EXPECT_EQ(parsed.at("99999"), 99999 % 7);
}

}  // namespace
}  // namespace quillo
