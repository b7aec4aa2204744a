#include "core/util/json_write.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillo {
namespace {

TEST(JsonWrite, StringsAreTheBytesTheLibraryDumps) {
  const std::string long_ascii(37, 'x');
  const std::vector<std::string> texts = {
      "",
      "plain",
      long_ascii,
      long_ascii + "\"" + long_ascii,
      "a\\b\"c",
      std::string("\0\x01\x08\t\n\x0B\x0C\r\x1B\x1F ~\x7F", 14),
      "织痕 · 中文，全角。" + long_ascii + "末尾",
      "\xF0\x9F\x98\x80 emoji \xE2\x82\xAC \xC2\xA0",
      // Malformed UTF-8 (never from our readers, but a request may carry anything through
      // a \u escape or a lone surrogate): replaced as the library replaces it.
      "ok\xFFok",
      long_ascii + "\xE4\xB8",
      "\xC0\xAF overlong",
      "\xED\xA0\x80 surrogate",
      "\xF4\x90\x80\x80 too high",
      "\xE4\xB8\x41 cut short",
  };
  for (const auto& text : texts) {
    std::string out = "[";
    appendJsonString(out, text);
    EXPECT_EQ(out, "[" + dumpCompact(Json(text))) << text;
  }
  std::string list;
  appendJsonStrings(list, texts);
  EXPECT_EQ(list, dumpCompact(Json(texts)));
}

TEST(JsonWrite, NumbersIndicesAndValues) {
  std::string out;
  appendJsonNumber(out, 0);
  out += ',';
  appendJsonNumber(out, 18446744073709551615ULL);
  out += ',';
  appendJsonIndex(out, std::nullopt);
  out += ',';
  appendJsonIndex(out, 42);
  out += ',';
  const Json value = Json::parse(R"({"b":[1,2.5,null,true],"a":"\u0001é"})");
  appendJson(out, value);
  EXPECT_EQ(out, "0,18446744073709551615,null,42," + dumpCompact(value));
}

}  // namespace
}  // namespace quillo
