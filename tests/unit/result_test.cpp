/*
 * Checks the result type that holds either a value or an error wrapped by core::Fail: its truth
 * value, access to both sides, the fallback value and moving a value out. Half and Even produce
 * the results, one with a value and one without.
 */
#include "core/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

core::Result<int> Half(int n) {
  if (n % 2) return core::Fail(std::to_string(n) + " is odd");
  return n / 2;
}

core::Result<void> Even(int n) {
  if (n % 2) return core::Fail("odd");
  return {};
}

TEST(ResultTest, HoldsTheValueOrTheError) {
  const core::Result<int> half = Half(8), odd = Half(7);
  ASSERT_TRUE(half);
  EXPECT_EQ(*half, 4);
  EXPECT_EQ(half.value_or(0), 4);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "7 is odd");
  EXPECT_EQ(odd.value_or(-1), -1);
  // Asking a failure for its value throws; value_or is the way to get a fallback.
  EXPECT_THROW((void)odd.value(), std::bad_variant_access);
}

TEST(ResultTest, AVoidResultHoldsOnlyAnError) {
  EXPECT_TRUE(Even(2));
  const core::Result<void> odd = Even(3);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "odd");
}

// A value of the error's own type, and one that can only be moved out.
TEST(ResultTest, TakesValuesOfAnyKind) {
  // Value and error are both strings here, so only the Fail wrapper tells them apart.
  const core::Result<std::string> text = std::string("text"), failed = core::Fail("no text");
  EXPECT_EQ(*text, "text");
  EXPECT_EQ(failed.error(), "no text");
  core::Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
  const std::unique_ptr<int> taken = std::move(owned).value();
  EXPECT_EQ(*taken, 5);
  enum class Why { kMissing, kBroken };
  const core::Result<void, Why> broken = core::Fail(Why::kBroken);
  EXPECT_EQ(broken.error(), Why::kBroken);
}

}  // namespace
