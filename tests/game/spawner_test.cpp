/*
 * Checks which platforms, enemies, pickups and coins the level generator places, where it puts
 * them and how far it moves its spawn front. The fixture gives each template field a maker that
 * names the object after the field, so walking the world shows what was chosen. Rule tests skip
 * the first frame, script the random draws and call one rule set directly through SpawnerProbe.
 * The start-up tests run a frame instead, which makes the spawner place its first sixteen steps,
 * and the wall test then feeds it trigger entries by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "game/common/keys.h"
#include "game/levelgen/proceudal_platforms.h"

namespace sky {

// Gives the tests the rule sets and the spacing state of a spawner. The accessors return
// references, so a test can set the state as well as read it. It holds a reference to the spawner
// and must not outlive it. Being outside the unnamed namespace, it is a type that a friend
// declaration in another file can name.
struct SpawnerProbe {
  proceudal_platforms& s;
  void ruleA(Vec3 p) { s.InstiantePlatform(p); }
  void ruleB(Vec3 p) { s.InstiantePlatformSecond(p); }
  Vec3& front() { return s.spawnPos; }
  float& lastSaw() { return s.lastSaw; }
  float& lastEnemy() { return s.lastEnemy; }
  float& lastJumper() { return s.lastJumper; }
  float& lastBuff() { return s.lastBuff; }
  bool demo() const { return s.demo; }
};

namespace {

// One object found in the world: its name, which is the template field that made it, and its
// position.
struct Placed {
  std::string what;
  Vec3 at;
};

// Every template makes an object named after its field, so the test reads what was placed where.
struct SpawnerTest : ::testing::Test {
  Engine engine;
  proceudal_platforms* spawner = nullptr;

  SpawnerTest() {
    engine.log().setEcho(false);
    GameObject& o = engine.world().create("Spawner");
    spawner = &o.add<proceudal_platforms>();
    for (auto [field, name] : std::initializer_list<std::pair<Template*, const char*>>{
             {&spawner->prefab, "prefab"},
             {&spawner->prefab_1, "prefab_1"},
             {&spawner->prefab_3, "prefab_3"},
             {&spawner->prefab_4, "prefab_4"},
             {&spawner->prefab_7, "prefab_7"},
             {&spawner->fireplat, "fireplat"},
             {&spawner->enemy_0, "enemy_0"},
             {&spawner->enemy_1, "enemy_1"},
             {&spawner->enemy_2, "enemy_2"},
             {&spawner->buff_0, "buff_0"},
             {&spawner->buff_1, "buff_1"},
             {&spawner->coin_, "coin_"},
             {&spawner->invulnerable_, "invulnerable_"}}) {
      // The lambda captures its own copy of the name, which each later call of the template uses.
      const std::string n = name;
      *field = Template(n, [n](Engine& e) -> GameObject& { return e.world().create(n); });
    }
  }
  SpawnerProbe probe() { return {*spawner}; }
  // Lists objects in the order the world walks them. The tests read it as the order of placement,
  // so the platform comes first and what stands on it after.
  std::vector<Placed> placed() {
    std::vector<Placed> out;
    engine.world().forEach([&](GameObject& o) {
      if (o.name() != "Spawner") out.push_back({o.name(), o.transform().position()});
    });
    return out;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& p : placed()) out.push_back(p.what);
    return out;
  }
  void clearPlaced() {
    engine.world().forEach([&](GameObject& o) {
      if (o.name() != "Spawner") engine.destroy(ObjectRef(o));
    });
    // No frame runs between cases, so the destroyed objects are flushed here and don't turn up in
    // the next placed().
    engine.world().flushDestroyed();
  }
};

using Names = std::vector<std::string>;

TEST_F(SpawnerTest, FirstSixteenStepsAreRuleSetAAndEndBetween8_5And24_5) {
  // Real draws over many seeds, each with a fresh engine so that no state carries over.
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Engine e;
    e.random().setSeed(seed);
    e.store().setFloat(keys::kPlayerScore, 500);  // rule set B later, never for the first sixteen
    GameObject& o = e.world().create("Spawner");
    auto& s = o.add<proceudal_platforms>();
    // Anything but plain platforms, coins and fire platforms shows up as "x".
    s.prefab_1 = s.prefab_3 = s.prefab_4 = s.prefab_7 = s.enemy_0 = s.enemy_1 = s.enemy_2 = s.buff_0 =
        s.buff_1 = s.invulnerable_ =
            Template("x", [](Engine& en) -> GameObject& { return en.world().create("x"); });
    std::map<std::string, int> kinds;
    s.prefab = Template("prefab", [](Engine& en) -> GameObject& { return en.world().create("prefab"); });
    s.coin_ = Template("coin_", [](Engine& en) -> GameObject& { return en.world().create("coin_"); });
    s.fireplat =
        Template("fireplat", [](Engine& en) -> GameObject& { return en.world().create("fireplat"); });
    e.frame(0.02);
    const float front = s.spawnFront().y;
    // The bounds are 0.5 + 16 * 0.5 = 8.5 and 0.5 + 16 * 1.5 = 24.5.
    ASSERT_GE(front, 8.5f) << seed;
    ASSERT_LE(front, 24.5f) << seed;
    e.world().forEach([&](GameObject& g) { kinds[g.name()]++; });
    // Rule set B would give itself away here: it allows a saw more than 15 above the last one,
    // while rule set A needs more than 30, which is out of reach below 24.5.
    EXPECT_EQ(kinds["x"], 0) << "seed " << seed;
    // Each step places one platform, plain or fire. Coins come on top and are left out of the sum.
    EXPECT_EQ(kinds["prefab"] + kinds["fireplat"], 16) << seed;
  }
}

TEST_F(SpawnerTest, BestScoreChoosesTheRuleSetForWallSteps) {
  struct Case {
    bool stored;
    float best;
    bool demo;
  };
  for (const Case c :
       {Case{false, 0, true}, Case{true, 60.0f, true}, Case{true, 60.5f, false}, Case{true, 0, true}}) {
    Engine e;
    // Stored before the first frame, since the spawner picks its rule set on starting. The limit
    // is strict: 60.0 still gives demo, 60.5 does not, and no score counts like 0.
    if (c.stored) e.store().setFloat(keys::kPlayerScore, c.best);
    auto& s = e.world().create("S").add<proceudal_platforms>();
    s.prefab = s.prefab_1 = s.prefab_3 = s.prefab_4 = s.prefab_7 = s.fireplat = s.enemy_0 = s.enemy_1 =
        s.enemy_2 = s.buff_0 = s.buff_1 = s.coin_ = s.invulnerable_ =
            Template("x", [](Engine& en) -> GameObject& { return en.world().create("x"); });
    e.frame(0.02);
    EXPECT_EQ(SpawnerProbe{s}.demo(), c.demo) << c.best;
  }
}

// Each case scripts the draws of one rule-set call at P and names what must be placed.
struct RuleCase {
  const char* name;
  bool ruleA;
  float h, x;
  // The list doesn't own its numbers; they live as long as the cases array that spells them out,
  // so don't keep a copy of a RuleCase beyond it.
  std::initializer_list<double> draws;
  // Heights at which each kind was last placed. The rules compare h minus these with a minimum
  // gap.
  float lastSaw = 0, lastEnemy = 0, lastJumper = 0, lastBuff = 0;
  Names expected;
};

TEST_F(SpawnerTest, RuleSetsFollowTheirThresholdsExactly) {
  // The first draw, k, picks the kind: 0 plain, 1 saw, 2 cluster, 3 spring, 4 enemy, 5 power-up, 6
  // fire. A refused saw, cluster or power-up becomes a plain platform with one coin draw. A
  // refused enemy runs rule set A again with a new k and then gets a second coin chance, so {4, 0,
  // 1, 1} gives a platform and two coins. Most pairs of cases sit on either side of a limit: 60.5
  // - 5.4 is over 55, 60.5 - 5.5 is not.
  const RuleCase cases[] = {
      // k, then the coin draw (1 places a coin)
      {"plain with coin", true, 10, 0, {0, 1}, 0, 0, 0, 0, {"prefab", "coin_"}},
      {"plain without coin", true, 10, 0, {0, 2}, 0, 0, 0, 0, {"prefab"}},
      {"A saw at h 60 is plain", true, 60, 0, {1, 0}, 0, 0, 0, 0, {"prefab"}},
      {"A saw needs more than 30 since the last", true, 90, 0, {1, 0}, 60, 0, 0, 0, {"prefab"}},
      {"A saw just over 30", true, 90.5f, 0, {1}, 60, 0, 0, 0, {"prefab_3"}},
      {"B saw at exactly 15 is plain", false, 75, 0, {1, 0}, 60, 0, 0, 0, {"prefab"}},
      {"B saw over 15", false, 75.5f, 0, {1}, 60, 0, 0, 0, {"prefab_3"}},
      {"A cluster needs h over 50", true, 50, 0, {2, 1}, 0, 0, 0, 0, {"prefab", "coin_"}},
      {"A k=5 at h 60 is plain", true, 60, 0, {5, 0}, 0, 0, 0, 0, {"prefab"}},
      {"A power-up over 60 and 55 since", true, 60.5f, 0, {5, 0}, 0, 0, 0, 5.4f, {"prefab", "buff_0"}},
      {"A power-up 55 exactly is plain", true, 60.5f, 0, {5, 0}, 0, 0, 0, 5.5f, {"prefab"}},
      {"B power-up over 45", false, 56, 0, {5, 2}, 0, 0, 0, 0, {"prefab", "invulnerable_"}},
      {"A power-up needs over 60", true, 56, 0, {5, 0}, 0, 0, 0, 0, {"prefab"}},
      {"b = 3 places only the platform", true, 61, 0, {5, 3}, 0, 0, 0, 0, {"prefab"}},
      {"A enemy at h 60 exactly", true, 60, 1, {4, 0}, 0, 50, 0, 0, {"prefab_1", "enemy_0"}},
      {"A enemy needs 10 since the last", true, 60, 1, {4, 0, 0, 1}, 0, 50.5f, 0, 0, {"prefab", "coin_"}},
      {"A enemy 1 twice as often (e=3)", true, 70, 1, {4, 3}, 0, 0, 0, 0, {"prefab_1", "enemy_1"}},
      {"B enemy needs 20 since the spring", false, 50, 1, {4, 0, 0, 0}, 0, 0, 30.5f, 0, {"prefab"}},
      {"B enemy with 20 since the spring", false, 50, 1, {4, 1}, 0, 0, 30, 0, {"prefab_1", "enemy_1"}},
      {"B fallback uses A: fire below 60", false, 20, 0, {4, 6, 0, 0}, 0, 0, 0, 0, {"fireplat"}},
      {"B fire below 60 is plain", false, 59, 0, {6, 0}, 0, 0, 0, 0, {"prefab"}},
      {"B fire over 60", false, 60.5f, 0, {6, 0}, 0, 0, 0, 0, {"fireplat"}},
      {"A fire at any height", true, 9, 0, {6, 0}, 0, 0, 0, 0, {"fireplat"}},
      {"fallback: two coin chances", true, 20, 0, {4, 0, 1, 1}, 0, 0, 0, 0, {"prefab", "coin_", "coin_"}},
      {"spring needs more than 30", true, 30, 0, {3}, 0, 0, 0, 0, {"prefab"}},
      {"spring over 30", true, 30.5f, 0, {3}, 0, 0, 0, 0, {"prefab", "prefab_7"}},
  };
  for (const RuleCase& c : cases) {
    clearPlaced();
    SpawnerProbe p = probe();
    // A rule call updates these heights, so every case sets all four again.
    p.lastSaw() = c.lastSaw;
    p.lastEnemy() = c.lastEnemy;
    p.lastJumper() = c.lastJumper;
    p.lastBuff() = c.lastBuff;
    p.front() = {c.x, c.h, 0};
    engine.random().script(c.draws);
    if (c.ruleA)
      p.ruleA({c.x, c.h, 0});
    else
      p.ruleB({c.x, c.h, 0});
    EXPECT_EQ(names(), c.expected) << c.name;
    // Matching names are not enough: a leftover draw means the call took another path than the one
    // scripted.
    EXPECT_EQ(engine.random().scriptedLeft(), 0u) << c.name << ": draws left over";
    engine.random().script({});
  }
}

TEST_F(SpawnerTest, PlacesAtTheStatedPositionsAndUpdatesSpacing) {
  SpawnerProbe p = probe();
  // enemy_2 stands at x = 0, 0.6 above the platform, whatever P.x is.
  engine.random().script({4, 2});
  // Here k = 4 and the enemy draw 2 picks enemy_2.
  p.ruleA({1.7f, 80, 0});
  auto got = placed();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].what, "enemy_2");
  EXPECT_EQ(got[1].at, Vec3(0, 80.6f, 0));
  // The platform's height is recorded, not the enemy's 80.6; the spring below differs and records
  // its own.
  EXPECT_EQ(p.lastEnemy(), 80);
  clearPlaced();
  // A spring stands 0.25 above its platform and records its own height.
  engine.random().script({3});
  p.ruleA({-1, 40, 0});
  got = placed();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].at, Vec3(-1, 40.25f, 0));
  EXPECT_EQ(p.lastJumper(), 40.25f);
  clearPlaced();
  // A coin floats 0.4 above its platform.
  engine.random().script({0, 1});
  p.ruleA({2, 5, 0});
  EXPECT_EQ(placed()[1].at, Vec3(2, 5.4f, 0));
  clearPlaced();
  // b = 3 leaves the platform alone but still spaces the next power-up.
  engine.random().script({5, 3});
  p.ruleA({0, 70, 0});
  // Nothing was placed, yet rule set A now refuses a power-up until the height is over 70 + 55 =
  // 125.
  EXPECT_EQ(p.lastBuff(), 70);
}

TEST_F(SpawnerTest, ClusterSidePlatformStaysInsideTheBand) {
  struct Case {
    float width, x;
    bool side;
    float sideX;
  };
  // The side platform goes 1.5 to the right if that stays within the width, otherwise 1.5 to the
  // left. With width 2.5, x = 1 gives 2.5, just on the edge, and x = 2 would give 3.5, so it goes
  // to 0.5. With width 1 neither side fits and there is none.
  for (const Case c : {Case{2.5f, 0, true, 1.5f}, Case{2.5f, 2, true, 0.5f}, Case{1, 0, false, 0},
                       Case{2.5f, 1, true, 2.5f}}) {
    clearPlaced();
    spawner->levelWidth = c.width;
    SpawnerProbe p = probe();
    p.front() = {c.x, 60, 0};
    // k = 2, then x and height of the third platform, x and height of the fourth, then the coin
    engine.random().script({2, 0.3, 1.0, -0.4, 1.2, 0});
    p.ruleA({c.x, 60, 0});
    const auto got = placed();
    ASSERT_EQ(got.size(), c.side ? 4u : 3u) << c.x;
    EXPECT_EQ(got[0].at, Vec3(c.x, 60, 0));
    if (c.side) {
      EXPECT_EQ(got[1].at, Vec3(c.sideX, 60, 0));
    }
    // Counted from the end because the side platform may be missing. The drawn heights add up: 60
    // + 1.0 = 61, then 61 + 1.2 = 62.2.
    EXPECT_EQ(got[got.size() - 2].at, Vec3(0.3f, 61, 0));
    EXPECT_EQ(got.back().at, Vec3(-0.4f, 62.2f, 0));
    EXPECT_EQ(p.front(), Vec3(-0.4f, 62.2f, 0)) << "the front ends on the last cluster platform";
  }
}

TEST_F(SpawnerTest, WallSegmentsDriveTenStepsEachAndOtherTagsNothing) {
  engine.frame(0.02);  // sixteen on start
  const size_t afterStart = engine.world().count();
  for (auto [tag, steps] : {std::pair{"Coin", 0}, std::pair{"LeftWall", 10}, std::pair{"Wall", 10}}) {
    GameObject& wall = engine.world().create("seg");
    wall.setTag(tag);
    auto& box = wall.add<BoxCollider2D>();
    // Read anew for each tag, as the front keeps rising through the loop.
    const float before = spawner->spawnFront().y;
    // Taken after the wall segment was created, so only the spawner's own objects are counted as
    // added.
    const size_t count = engine.world().count();
    spawner->onTriggerEnter(box);
    const size_t added = engine.world().count() - count;
    if (steps == 0) {
      EXPECT_EQ(added, 0u);
      EXPECT_EQ(spawner->spawnFront().y, before);
    } else {
      // A lower bound, since a step can place a coin, an enemy or a whole cluster besides its
      // platform.
      EXPECT_GE(added, 10u) << tag;
      EXPECT_GE(spawner->spawnFront().y, before + 10 * 0.5f) << tag;
    }
  }
  EXPECT_GT(afterStart, 16u);
}

}  // namespace
}  // namespace sky
