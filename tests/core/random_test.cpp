#include <gtest/gtest.h>

#include <map>

#include "engine/platform/random.h"

namespace sky {
namespace {

TEST(Random, IntegerDrawsExcludeTheMaximumAndCoverTheRest) {
  Random r(7);
  std::map<int, int> seen;
  for (int i = 0; i < 7000; ++i) seen[r.range(0, 7)]++;
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen.count(7), 0u);
  for (auto& [v, n] : seen) EXPECT_GT(n, 800) << v;
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 2), 5);
  EXPECT_EQ(Random(1).range(-3, -2), -3);
}

TEST(Random, FloatDrawsStayInsideBothEnds) {
  Random r(3);
  float lo = 10, hi = -10;
  for (int i = 0; i < 200000; ++i) {
    const float v = r.range(-2.5f, 2.5f);
    ASSERT_GE(v, -2.5f);
    ASSERT_LE(v, 2.5f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, -2.49f);
  EXPECT_GT(hi, 2.49f);
  EXPECT_EQ(r.range(1.5f, 1.5f), 1.5f);
}

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.range(0, 1000);
    EXPECT_EQ(x, b.range(0, 1000));
    differs |= x != c.range(0, 1000);
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace sky
