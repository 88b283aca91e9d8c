/*
 * Checks that quality levels clamp to the valid range and carry the right names, and that no
 * preset offers less than the one below it.
 */
#include "engine/platform/quality.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(QualitySettings, LevelsClampAndCarryTheirNames) {
  struct Case {
    int asked, got;
    const char* name;
  } cases[] = {{4, 4, "Very High"}, {1, 1, "Low"}, {-3, 0, "Very Low"}, {99, 5, "Ultra"}, {2, 2, "Medium"}};
  QualitySettings q;
  EXPECT_EQ(q.level(), QualitySettings::kDefaultLevel);
  // One object takes the levels in turn, so each must replace the last; -3 clamps to 0 and 99 to
  // 5.
  for (const Case& c : cases) {
    q.setLevel(c.asked);
    EXPECT_EQ(q.level(), c.got) << c.asked;
    EXPECT_STREQ(q.current().name, c.name);
  }
  EXPECT_EQ(QualitySettings::names(),
            (std::vector<std::string>{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}));
}

TEST(QualitySettings, HigherLevelsNeverGiveLess) {
  // Starts at 1 because each level is compared with its lower neighbour, which is enough to order
  // them all.
  for (int level = 1; level < QualitySettings::kLevelCount; ++level) {
    const QualityPreset& lo = QualitySettings::preset(level - 1);
    const QualityPreset& hi = QualitySettings::preset(level);
    EXPECT_GE(hi.particleDensity, lo.particleDensity) << hi.name;
    EXPECT_GE(hi.frameCap, lo.frameCap) << hi.name;
    EXPECT_GE(hi.backgroundDetail, lo.backgroundDetail) << hi.name;
    // As ints, false is 0 and true is 1: filtering may come on going up, but not go off again.
    EXPECT_GE(int(hi.linearFiltering), int(lo.linearFiltering)) << hi.name;
  }
  EXPECT_EQ(QualitySettings::preset(4).particleDensity, 1.0f)
      << "the game's high setting shows what content asks";
  EXPECT_FALSE(QualitySettings::preset(1).linearFiltering) << "the game's low setting";
}

}  // namespace
}  // namespace sky
