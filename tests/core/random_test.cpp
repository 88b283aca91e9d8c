#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/platform/random.h"
#include "tests/common/test_seed.h"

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

// Mixing in single precision, a + (b - a) * 1 gives 1.8999999 for [0.8, 1.9]: the top was never drawn.
TEST(Random, TheEndsOfAFloatDrawAreExact) {
  // Reversed bounds still land on the given ends; -1e30 .. 1e-30 is so far apart that the mix
  // rounds the small end away.
  const std::pair<float, float> ranges[] = {{0.8f, 1.9f},  {0.8f, 1.5f}, {-2.5f, 2.5f},    {0.0f, 1.0f},
                                            {-0.3f, 0.7f}, {1.9f, 0.8f}, {-1e30f, 1e-30f}, {3.0f, 3.0f}};
  for (auto [a, b] : ranges) {
    EXPECT_EQ(Random::between(a, b, 0.0), a) << a << " .. " << b;
    EXPECT_EQ(Random::between(a, b, 1.0), b) << a << " .. " << b;
    const float mid = Random::between(a, b, 0.5);
    EXPECT_GE(mid, std::min(a, b));
    EXPECT_LE(mid, std::max(a, b));
  }
  EXPECT_EQ(Random::between(0.8f, 1.9f, std::nan("")), 0.8f);
}

TEST(Random, ScriptedFloatDrawsReachBothEndsAndClamp) {
  Random r(1);
  r.script({0.8, 1.9, 7, -1, 1.25});
  EXPECT_EQ(r.range(0.8f, 1.9f), 0.8f);
  EXPECT_EQ(r.range(0.8f, 1.9f), 1.9f);
  EXPECT_EQ(r.range(0.8f, 1.9f), 1.9f);
  EXPECT_EQ(r.range(0.8f, 1.9f), 0.8f);
  EXPECT_EQ(r.range(1.9f, 0.8f), 1.25f);
  EXPECT_EQ(r.scriptedLeft(), 0u);
  const float drawn = r.range(0.8f, 1.9f);  // the generator again
  EXPECT_GE(drawn, 0.8f);
  EXPECT_LE(drawn, 1.9f);
}

// Over four single-precision steps there are five values; each end takes half a step's share
// (1/8 of the draws), so an end that is never drawn, or drawn too often, shows at once.
TEST(Random, GeneratedFloatDrawsReachBothEnds) {
  const float a = 1.0f;
  float b = a;
  for (int i = 0; i < 4; ++i) b = std::nextafter(b, 2.0f);
  Random r(11);
  std::map<float, int> seen;
  const int draws = 8000;
  for (int i = 0; i < draws; ++i) seen[r.range(a, b)]++;
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.begin()->first, a);
  EXPECT_EQ(seen.rbegin()->first, b);
  for (auto& [v, n] : seen) {
    const double expected = (v == a || v == b) ? draws / 8.0 : draws / 4.0;
    EXPECT_NEAR(n, expected, expected * 0.2) << v;
  }
}

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.range(0, 1000);
    EXPECT_EQ(x, b.range(0, 1000));
    differs |= x != c.range(0, 1000);
    const float f = a.range(0.8f, 1.9f);
    EXPECT_EQ(f, b.range(0.8f, 1.9f));
    differs |= f != c.range(0.8f, 1.9f);
  }
  EXPECT_TRUE(differs);
}

// Tests that draw their cases take a seed given to replay a failure, and only a well-formed one.
TEST(TestSeed, TakenFromTheEnvironmentWhenItIsANumber) {
  const char* old = std::getenv("SKYHOP_TEST_SEED");
  const std::string saved = old ? old : "";
  setenv("SKYHOP_TEST_SEED", "4000000000", 1);
  EXPECT_EQ(test::testSeed(), 4000000000u);
  for (const char* bad : {"-1", "12x", "", "99999999999"}) {
    setenv("SKYHOP_TEST_SEED", bad, 1);
    EXPECT_NE(test::testSeed(), test::testSeed()) << "'" << bad << "' was taken, not a fresh seed drawn";
  }
  if (old)
    setenv("SKYHOP_TEST_SEED", saved.c_str(), 1);
  else
    unsetenv("SKYHOP_TEST_SEED");
}

}  // namespace
}  // namespace sky
