#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/level_templates.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game/run/death_zones.h"
#include "tools/levelcheck/grow.h"
#include "tools/levelcheck/hazards.h"
#include "tools/levelcheck/reach.h"

namespace sky {
namespace {

using namespace levelcheck;

// Templates copied into a bare engine, as the checker's grown levels are: only their boxes count.
struct Placed {
  Engine engine;
  Placed() { engine.log().setEcho(false); }
  GameObject& place(const Template& t, Vec3 at) { return *engine.instantiate(t, at).get(); }
  Level read() {
    Level level = readLevel(engine.world());
    level.startX = 0;
    level.startY = 0.6f;
    return level;
  }
};

const Surface* named(const Level& level, const std::string& name) {
  for (const Surface& s : level.surfaces)
    if (s.name == name) return &s;
  return nullptr;
}

// An enemy's harm walks between its markers; its stomp surface covers the walk and goes after one
// landing; the platform under it stays put.
TEST(LevelCheckHazards, ReadsAnEnemysWalkFromItsMarkers) {
  for (const int kind : {0, 2}) {
    Placed p;
    p.place(enemyPlatformTemplate(), {1, 10, 0});
    p.place(enemyTemplate(kind), {kind == 2 ? 0.0f : 1.0f, kind == 2 ? 10.6f : 10.4f, 0});
    const Level level = p.read();
    ASSERT_EQ(level.walking.size(), 1u) << kind;
    EXPECT_TRUE(level.hazards.empty()) << kind << ": nothing of it stands";
    const Walking& harm = level.walking.front();
    // The walker's centre turns about 0.2 either side of the middle, plus a frame's overshoot.
    EXPECT_NEAR(harm.left, -0.2f, 0.06f) << kind;
    EXPECT_NEAR(harm.right, 0.2f, 0.06f) << kind;
    EXPECT_GT(harm.speed, 0) << kind;
    const Surface* walker = named(level, "Walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_TRUE(walker->once);
    EXPECT_NEAR(walker->box.right - walker->box.left, 0.5f + harm.right - harm.left, 1e-4) << "swept";
    const Surface* platform = named(level, kind == 2 ? "Enemy_turtle" : "EnemyPlatform");
    ASSERT_NE(platform, nullptr) << kind;
    EXPECT_FALSE(platform->once);
    EXPECT_LT(harm.box.bottom, walker->box.top) << "the harm lies under the stomp surface";
  }
}

// A plain platform under an enemy's walk: from there the player can bounce until the enemy is at one
// end and pass beside it. From a falling platform, which allows one try, it meets the enemy wherever
// it is; a hazard standing across the whole walk blocks both.
TEST(LevelCheckHazards, ThePlayerMayWaitForAWalkingHazardOnlyWhereItCanBounceAgain) {
  const auto platformAt = [](float x, float y, bool once) {
    return Surface{{x - 0.6f, x + 0.6f, y - 0.125f, y + 0.125f}, 10, once, once ? "falling" : "plain"};
  };
  const Walking walk{{-0.26f, 0.26f, 1.0f, 1.32f}, -0.6f, 0.6f, 0.5f};
  struct Case {
    const char* name;
    bool startOnce, standing;
    size_t gaps;
  };
  for (const Case c :
       {Case{"from a plain platform", false, false, 0}, Case{"from a falling platform", true, false, 1},
        Case{"a hazard across the walk", false, true, 1}}) {
    Level level;
    level.surfaces = {platformAt(0, 0, c.startOnce), platformAt(0, 2.5f, false)};
    if (c.standing)
      level.hazards.push_back(walk.swept());
    else
      level.walking.push_back(walk);
    level.startX = 0;
    level.startY = 0.6f;
    level.sort();
    EXPECT_EQ(climb(level, Jumper{}, 2.5f).gaps.size(), c.gaps) << c.name;
  }
}

// The fire platform's flames burn in its middle: the player lands beside them and climbs on; were
// they wider than the platform, it could not.
TEST(LevelCheckHazards, AFirePlatformLeavesRoomToLandBesideItsFlames) {
  Placed p;
  p.place(plainPlatformTemplate(), {0, 0, 0});
  p.place(firePlatformTemplate(), {0, 2.8f, 0});
  p.place(plainPlatformTemplate(), {0, 5.6f, 0});
  Level level = p.read();
  ASSERT_EQ(level.hazards.size(), 2u) << "two flames";
  for (const Rect& flame : level.hazards) EXPECT_LT(std::fabs(flame.centreX()), 0.2f);
  const Surface* fire = named(level, "FirePlatform");
  ASSERT_NE(fire, nullptr);
  EXPECT_TRUE(fire->once);
  EXPECT_TRUE(climb(level, Jumper{}, 5.6f).gaps.empty());
  for (Rect& flame : level.hazards) flame.left = fire->box.left - 0.3f, flame.right = fire->box.right + 0.3f;
  EXPECT_FALSE(climb(level, Jumper{}, 5.6f).gaps.empty());
}

TEST(LevelCheckHazards, KindsNameWhatHarms) {
  Placed p;
  GameObject& fire = p.place(firePlatformTemplate(), {0, 0, 0});
  GameObject& saw = p.place(sawTemplate(), {0, 5, 0});
  GameObject& enemy = p.place(enemyTemplate(1), {0, 10, 0});
  EXPECT_STREQ(hazardKind(*fire.child(1)), "flames");
  EXPECT_STREQ(hazardKind(saw), "saws");
  int enemies = 0;
  p.engine.world().forEach([&](GameObject& o) {
    if (o.get<DeathZone>() && std::string(hazardKind(o)) == "enemies") ++enemies;
  });
  EXPECT_EQ(enemies, 1);
  spareHazards(p.engine.world(), {"flames", "enemies"});
  const Level level = p.read();
  EXPECT_EQ(level.hazards.size(), 1u) << "the saw alone";
  EXPECT_TRUE(level.walking.empty());
  EXPECT_TRUE(enemy.activeSelf()) << "the enemy's stomp surface stays";
}

// A grown level holds every kind, and leaving kinds out takes exactly theirs away.
TEST(LevelCheckHazards, GrownLevelsMeetEveryHazardAndCanLeaveKindsOut) {
  const Grown all = growLevel(7, false, 600);
  const Grown noFlames = growLevel(7, false, 600, {"flames"});
  const Grown none = growLevel(7, false, 600, hazardKinds());
  ASSERT_EQ(all.error, "");
  EXPECT_GT(all.level.walking.size(), 5u) << "enemies";
  EXPECT_LT(noFlames.level.hazards.size(), all.level.hazards.size());
  EXPECT_EQ(noFlames.level.walking.size(), all.level.walking.size());
  EXPECT_TRUE(none.level.hazards.empty());
  EXPECT_TRUE(none.level.walking.empty());
  EXPECT_EQ(none.level.surfaces.size(), all.level.surfaces.size()) << "what bounces stays";
}

}  // namespace
}  // namespace sky
