#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/bot/bot_planner.h"

namespace sky::bot {
namespace {

// Hand-made levels as the jump model sees them: a plain platform is 1.2 x 0.25, a saw 0.56 square,
// an enemy's back 0.5 wide; the game's jump (11 up, 7 units/s sideways).
Surface platformAt(float x, float y, bool once = false) {
  return {{x - 0.6f, x + 0.6f, y - 0.125f, y + 0.125f}, 11, once, once ? "falling" : "plain"};
}
Surface enemyAt(float x, float y) {
  return {{x - 0.25f, x + 0.25f, y - 0.2f, y + 0.2f}, 11, true, "enemy", true};
}
Rect sawAt(float x, float y) { return {x - 0.28f, x + 0.28f, y - 0.28f, y + 0.28f}; }
Rect coinAt(float x, float y) { return {x - 0.175f, x + 0.175f, y - 0.175f, y + 0.175f}; }

Jumper gameJump() {
  Jumper j;
  j.sideSpeed = 7;
  return j;
}

Level levelOf(std::vector<Surface> surfaces, std::vector<Rect> hazards = {}, std::vector<Rect> coins = {}) {
  Level level;
  level.surfaces = std::move(surfaces);
  level.hazards = std::move(hazards);
  for (const Rect& c : coins) level.pickups.push_back({c, false});
  level.sort();
  return level;
}

// The player resting on a surface, just bounced.
PlayerState bouncingOff(const Surface& s, const Jumper& j, float x) {
  PlayerState p;
  p.x = x;
  p.y = s.box.top + j.restGap - j.feet;
  p.vy = s.jumpForce;
  p.camera = p.y;
  return p;
}

const Surface* targetOf(const Level& level, const Plan& p) {
  return p.target >= 0 ? &level.surfaces[size_t(p.target)] : nullptr;
}

TEST(BotPlan, AimsForTheLandingWhoseClimbGoesOn) {
  struct Case {
    const char* name;
    std::vector<Surface> surfaces;  // the first is where the player bounces from
    float targetX, targetTop;       // what it must aim for
    std::vector<Rect> hazards = {};
    std::vector<Miss> misses = {};
  };
  const Case cases[] = {
      {"the higher of two in reach",
       {platformAt(0, 0), platformAt(-1.5f, 1.5f), platformAt(1.5f, 2.5f)},
       1.5f,
       2.625f},
      // The higher one is a dead end: saws hang right over it.
      {"not the dead end",
       {platformAt(0, 0), platformAt(-2, 3.2f), platformAt(2, 2.6f), platformAt(2, 5.8f)},
       2,
       2.725f,
       {sawAt(-2.6f, 4.3f), sawAt(-2, 4.3f), sawAt(-1.4f, 4.3f)}},
      {"an enemy's back before a plain platform as high",
       {platformAt(0, 0), platformAt(-1.5f, 2), enemyAt(1.5f, 1.9f)},
       1.5f,
       2.1f},
      {"nothing but the start again", {platformAt(0, 0), platformAt(0, 6)}, 0, 0.125f},
      {"a missed landing counts less",
       {platformAt(0, 0), platformAt(-1.5f, 2.5f), platformAt(1.5f, 2.5f)},
       -1.5f,
       2.625f,
       {},
       {{platformAt(1.5f, 2.5f).box, 2}}},
  };
  const Jumper j = gameJump();
  for (const Case& c : cases) {
    const Level level = levelOf(c.surfaces, c.hazards);
    PlannerSettings s;
    s.misses = c.misses;
    const Plan p = plan(level, j, bouncingOff(c.surfaces.front(), j, c.surfaces.front().box.centreX()), s);
    const Surface* t = targetOf(level, p);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_NEAR(t->box.centreX(), c.targetX, 1e-3f) << c.name;
    EXPECT_NEAR(t->box.top, c.targetTop, 1e-3f) << c.name;
    EXPECT_EQ(p.stomp, t->stomp) << c.name;
    // The way ends where the player stands on it, and starts where the player is.
    const Span& landing = p.corridor.back();
    ASSERT_FALSE(landing.empty()) << c.name;
    EXPECT_GE(p.aim, t->box.left - j.halfWidth) << c.name;
    EXPECT_LE(p.aim, t->box.right + j.halfWidth) << c.name;
    EXPECT_TRUE(p.corridor.front().contains(c.surfaces.front().box.centreX())) << c.name;
  }
}

// Every step of the way keeps the hit area, with the bot's margin, off the saw.
TEST(BotPlan, TheWayGoesRoundASaw) {
  const Jumper j = gameJump();
  const std::vector<Surface> surfaces{platformAt(0, 0), platformAt(0, 3.3f)};
  const Rect saw = sawAt(0, 1.6f);
  const Level level = levelOf(surfaces, {saw});
  const PlayerState start = bouncingOff(surfaces[0], j, 0.8f);  // clear of the saw above
  const Plan p = plan(level, j, start);
  const Surface* t = targetOf(level, p);
  ASSERT_NE(t, nullptr);
  EXPECT_NEAR(t->box.top, 3.425f, 1e-3f);
  const Arc arc = arcFrom(start.vy, j);
  const PlannerSettings margins;
  int besideTheSaw = 0;
  for (size_t k = 1; k < p.corridor.size(); ++k) {
    const float y = start.y + arc.rise[k];
    if (y + j.hitTop < saw.bottom || y + j.hitBottom > saw.top) continue;
    ++besideTheSaw;
    const float keepOff = j.hitHalfWidth + j.skin + margins.hazardMargin;
    for (const Span::Part& part : p.corridor[k].parts())
      EXPECT_TRUE(part.hi <= saw.left - keepOff + 1e-4f || part.lo >= saw.right + keepOff - 1e-4f)
          << "step " << k << ": " << part.lo << ".." << part.hi;
  }
  EXPECT_GT(besideTheSaw, 0) << "the way rises past the saw";
}

TEST(BotPlan, TheWayGoesThroughACoinInReach) {
  const Jumper j = gameJump();
  const std::vector<Surface> surfaces{platformAt(0, 0), platformAt(0, 2.5f)};
  const Rect coin = coinAt(1.6f, 3.2f);  // off the straight way, within a sideways dash
  const Level level = levelOf(surfaces, {}, {coin});
  const PlayerState start = bouncingOff(surfaces[0], j, 0);
  const Plan p = plan(level, j, start);
  ASSERT_NE(targetOf(level, p), nullptr);
  EXPECT_TRUE(p.pickup);
  const Arc arc = arcFrom(start.vy, j);
  bool through = false;
  for (size_t k = 1; k < p.corridor.size() && !through; ++k) {
    const float y = start.y + arc.rise[k];
    if (y + j.hitTop < coin.bottom || y + j.hitBottom > coin.top) continue;
    const Span& at = p.corridor[k];
    through = !at.empty() && at.parts().front().lo >= coin.left - j.hitHalfWidth &&
              at.parts().back().hi <= coin.right + j.hitHalfWidth;
  }
  EXPECT_TRUE(through) << "at the coin's height the way lies within the coin's reach";
}

TEST(BotPlan, WithNothingInReachItStillKeepsOffHazards) {
  const Jumper j = gameJump();
  // Falling from far above, a saw on the way down and nothing to land on.
  const Rect saw = sawAt(0, 3);
  const Level level = levelOf({platformAt(2.4f, -20)}, {saw});
  PlayerState falling;
  falling.x = 0.1f;
  falling.y = 5;
  falling.vy = -2;
  falling.camera = 5;
  const Plan p = plan(level, j, falling);
  EXPECT_EQ(p.target, -1);
  ASSERT_TRUE(p.valid());
  // The player can leave the saw's way in time, and the corridor says how.
  const float y0 = falling.y;
  const Arc arc = arcFrom(falling.vy, j);
  bool clear = false;
  for (size_t k = 1; k < p.corridor.size(); ++k)
    if (y0 + arc.rise[k] + j.hitTop > saw.bottom && y0 + arc.rise[k] + j.hitBottom < saw.top)
      clear = !p.corridor[k].empty() && !p.corridor[k].contains(0);
  EXPECT_TRUE(clear);
}

// Rising between a saw at its side and flames above, nothing to land on: the way that keeps clear
// longest leaves the squeeze before the flames come down on it, although the nearest miss lies
// beyond the saw; a way clear only for the next step would wait beside the saw too long.
TEST(BotPlan, WithNothingInReachItLeavesASqueezeInTime) {
  const Jumper j = gameJump();
  const Rect saw{1.04f, 1.6f, -0.32f, 0.24f};
  const Rect flames{1.9f, 2.1f, 0.63f, 0.83f};
  const Level level = levelOf({platformAt(-1.5f, -20)}, {saw, flames});
  PlayerState rising;
  rising.x = 1.9f;
  rising.vy = 5.4f;
  const Plan p = plan(level, j, rising);
  EXPECT_EQ(p.target, -1);
  ASSERT_GT(p.corridor.size(), 20u);
  const float travel = j.sideSpeed * j.step;
  float x = rising.x;
  for (size_t k = 0; k + 1 < p.corridor.size(); ++k) {
    x = std::clamp(p.next(k, 1, x, travel), x - travel, x + travel);  // as far as the axis goes
    ASSERT_TRUE(p.corridor[k + 1].contains(x)) << "step " << k + 1 << " at " << x;
  }
}

TEST(BotPlan, AOnceOnlySurfaceJustLeftIsNoLandingAgain) {
  const Jumper j = gameJump();
  const Surface falling = platformAt(0, 0, true);
  const Level level = levelOf({falling, platformAt(1.2f, 2)});
  PlayerState p = bouncingOff(falling, j, 0);
  p.leftOnce = true;
  p.left = falling.box;
  const Plan plan1 = plan(level, j, p);
  const Surface* t = targetOf(level, plan1);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(sameBox(t->box, falling.box));
}

// A turtle on its ledge as the bot reads it: its back at x on the ledge of top `ledge`, walking
// towards +x with its spikes in until it turns `turnsAfter` seconds from now (0.5 units/s).
struct Turtle {
  Surface back;
  Walking shell;
};
Turtle turtleAt(float x, float ledge, float turnsAfter) {
  Walk path{-0.4f, 0.5f * turnsAfter, 0.5f, 1};
  Surface back{{x - 0.25f, x + 0.25f, ledge, ledge + 0.38f}, 11, true, "turtle", true, path};
  Walking shell{
      {x - 0.26f, x + 0.26f, ledge + 0.02f, ledge + 0.52f}, path.turnLeft, path.turnRight, 0.5f, path, true};
  return {back, shell};
}

// The way to a landing keeps the hit area off the turtle's spikes wherever they will be out, step
// by step: it is timed from when the level was read.
void expectClearOfSpikes(const Level& level, const Jumper& j, const PlayerState& start, const Plan& p) {
  const FlightModel model(level, j, j.sideSpeed);
  const Arc arc = arcFrom(start.vy, j);
  for (size_t k = 1; k < p.corridor.size(); ++k) {
    Span clear = p.corridor[k];
    model.cutHazards(clear, start.y + arc.rise[k], float(k) * j.step);
    EXPECT_NEAR(clear.length(), p.corridor[k].length(), 1e-5f) << "step " << k;
  }
}

// Its back is a landing only while its spikes stay in until the feet come down on it; else the
// bot lands beside it, never on the spikes, nor rising into them.
TEST(BotPlan, ItStompsATurtleOnlyWhileItsSpikesStayIn) {
  const Jumper j = gameJump();
  struct Case {
    const char* name;
    float turnsAfter;  // seconds until the spikes come out
    float startX;
    bool stomps;
  };
  for (const Case c : {Case{"spikes in all the way", 4, 1.2f, true},
                       Case{"spikes out before the landing", 0.6f, 1.2f, false},
                       Case{"spikes out as it rises past them", 0.15f, 0.3f, false}}) {
    const Turtle t = turtleAt(0, 2, c.turnsAfter);
    Level level =
        levelOf({platformAt(c.startX, 0), platformAt(-1.9f, 2.3f), t.back, platformAt(-0.5f, 5.2f)});
    level.walking.push_back(t.shell);
    level.sort();
    const PlayerState start = bouncingOff(level.surfaces.front(), j, c.startX);
    const Plan p = plan(level, j, start);
    const Surface* target = targetOf(level, p);
    ASSERT_NE(target, nullptr) << c.name;
    EXPECT_EQ(p.stomp, c.stomps) << c.name << ": aims for " << target->name;
    expectClearOfSpikes(level, j, start, p);
  }
}

TEST(BotPlan, NextStepsTowardTheAimWithinTheCorridor) {
  Plan p;
  p.aim = 1;
  p.corridor = {Span(0, 0), Span(-0.14f, 0.14f), Span(0.1f, 0.28f), Span(0.9f, 1.2f)};
  struct Case {
    size_t step, steps;
    float x, expected;
  };
  const Case cases[] = {
      {0, 1, 0, 0.12f},      // as near the aim as one step reaches, off the corridor's edge
      {1, 1, 0.14f, 0.26f},  // the corridor's edge nearest the aim, less the same
      {0, 2, 0, 0.26f},      // two steps in one frame
      {2, 1, 0.2f, 0.9f},    // out of reach of the corridor: toward it, as fast as it goes
      {9, 1, 1.0f, 1.0f},    // past the landing: the last entry
  };
  for (const Case& c : cases) EXPECT_NEAR(p.next(c.step, c.steps, c.x, 0.14f), c.expected, 1e-5f) << c.step;
}

// A planner keeps its room, its memo and the jump's arcs from plan to plan: each plan must be the
// one a fresh planner makes, whatever came before it (another level, another jump, a plan with
// nothing in reach).
TEST(BotPlan, APlannerKeptAcrossPlansPlansAsAFreshOne) {
  const Jumper game = gameJump();
  Jumper light = game;  // a higher jump: the top platform comes in reach
  light.gravity /= 2;
  const std::vector<Surface> steps{platformAt(0, 0), platformAt(-1.5f, 1.5f), platformAt(1.5f, 2.5f),
                                   platformAt(0, 5.5f)};
  const std::vector<Surface> sawed{platformAt(0, 0), platformAt(-2, 3.2f), platformAt(2, 2.6f),
                                   platformAt(2, 5.8f)};
  const std::vector<Surface> none{platformAt(0, 0), platformAt(2.5f, 9)};
  struct Case {
    const std::vector<Surface>* surfaces;
    const Jumper* jump;
    std::vector<Rect> hazards = {};
  };
  const Case cases[] = {{&steps, &game},
                        {&sawed, &game, {sawAt(-2.6f, 4.3f), sawAt(-2, 4.3f), sawAt(-1.4f, 4.3f)}},
                        {&steps, &light},
                        {&none, &game, {sawAt(0.8f, 2)}},
                        {&steps, &game}};
  Planner planner;
  Plan kept;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Level level = levelOf(*c.surfaces, c.hazards);
    const PlayerState start = bouncingOff(c.surfaces->front(), *c.jump, 0.1f);
    const Plan fresh = plan(level, *c.jump, start);
    planner.plan(level, *c.jump, start, {}, kept);
    EXPECT_EQ(kept.target, fresh.target) << i;
    EXPECT_EQ(kept.aim, fresh.aim) << i;
    EXPECT_EQ(kept.landingStep, fresh.landingStep) << i;
    ASSERT_EQ(kept.corridor.size(), fresh.corridor.size()) << i;
    for (size_t k = 0; k < kept.corridor.size(); ++k) {
      const auto a = kept.corridor[k].parts(), b = fresh.corridor[k].parts();
      ASSERT_EQ(a.size(), b.size()) << i << " step " << k;
      for (size_t n = 0; n < a.size(); ++n)
        EXPECT_TRUE(a[n].lo == b[n].lo && a[n].hi == b[n].hi) << i << " step " << k;
    }
  }
  // The cases differ where it matters: the light jump reaches the top platform, the game's does not.
  const Level level = levelOf(steps);
  EXPECT_EQ(plan(level, light, bouncingOff(steps.front(), light, 0.1f)).target, 3);
  EXPECT_NE(plan(level, game, bouncingOff(steps.front(), game, 0.1f)).target, 3);
}

// Arcs kept across models are made again when the jump's fall changes: a lighter body, a longer
// way down to the bottom zone.
TEST(BotPlan, KeptArcsFollowTheJump) {
  const Jumper game = gameJump();
  Jumper light = game, deep = game;
  light.gravity /= 2;
  deep.deathBelowCamera += 3;
  Arcs arcs;
  for (const Jumper j : {game, light, deep, game}) {
    const Arc& kept = arcs.of(11, j);
    const Arc fresh = arcFrom(11, j);
    EXPECT_EQ(kept.rise, fresh.rise);
    EXPECT_EQ(kept.velocity, fresh.velocity);
  }
}

}  // namespace
}  // namespace sky::bot
