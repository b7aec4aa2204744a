/*
 * Round trips for every padding length and for bytes outside ASCII, and rejection of malformed
 * texts.
 */
#include "core/util/base64.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

TEST(Base64, RoundTripsEveryPaddingLength) {
  const struct {
    std::string plain;
    std::string encoded;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff\x10", 3), "AP8Q"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoded);
    std::vector<std::uint8_t> bytes(c.plain.begin(), c.plain.end());
    EXPECT_EQ(base64Encode(bytes), c.encoded);
    auto back = base64Decode(c.encoded);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bytes);
  }
}

TEST(Base64, RejectsMalformedText) {
  // Each text breaks a different rule: a length that is not a multiple of four, '=' in the second
  // place, a character outside the alphabet, '=' first, and padding before the last group.
  for (const char* bad : {"Zg=", "Z===", "Zm9v!A==", "=Zm9", "Zg==Zg=="}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(base64Decode(bad).has_value());
  }
}

}  // namespace
}  // namespace quillo
