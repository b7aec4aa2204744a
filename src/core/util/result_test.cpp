#include "core/util/result.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

TEST(Result, HoldsAValueOrTheUsersMessage) {
  Result<int> ok = 7;
  Result<int> failed = fail("无法读取");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, 7);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "无法读取");
}

// Misuse is a bug: it stops in every build type, release included, instead of reading garbage.
TEST(ResultDeathTest, MisuseStopsLoudlyInEveryBuild) {
  Result<int> failed = fail("x");
  Result<int> ok = 1;
  EXPECT_DEATH((void)failed.value(), "invariant failed");
  EXPECT_DEATH((void)ok.error(), "invariant failed");
}

}  // namespace
}  // namespace quillo
