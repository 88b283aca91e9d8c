#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/setup.h"
#include "content/level_templates.h"
#include "content/tuning.h"
#include "engine/physics/physics.h"
#include "game/common/tags.h"
#include "game/run/player.h"
#include "tests/common/quiet_app.h"
#include "tests/common/temp_dir.h"
#include "tools/levelcheck/grow.h"
#include "tools/levelcheck/reach.h"

namespace sky {
namespace {

using namespace levelcheck;

// The real run scene emptied of its level, with a platform to start from and one to reach: the
// level checker's model of a bounce must agree with what the physics does.
struct Bounce : ::testing::Test {
  test::TempDir dir;
  std::unique_ptr<App> app;
  GameObject* player = nullptr;

  void SetUp() override {
    app = test::quietApp(dir.path());
    ASSERT_TRUE(app);
    ASSERT_EQ(app->load(1), "");
    World& w = app->engine->world();
    w.find("Spawner", true)->setActive(false);  // before its start: it places nothing
    w.find("StartPlatform", true)->setActive(false);
    player = w.find(tags::kPlayerName, true);
    player->get<Player>()->movement_speed = 20;  // 4 units/s: the farthest landings stay inside the walls
  }

  // Starts on a falling platform at (x0, 0), so that there is one try, and steers for the plain
  // one at `to` from the first bounce on. True when the player bounced off the target.
  bool engineLands(float x0, Vec3 to) {
    Engine& e = *app->engine;
    e.instantiate(clusterPlatformTemplate(), {x0, 0, 0});
    e.instantiate(plainPlatformTemplate(), to);
    player->transform().setPosition({x0, 0.6f, 0});
    bool bounced = false;
    float vy = 0;
    for (int i = 0; i < 200; ++i) {
      const float dx = to.x - player->transform().position().x;
      app->scripted.setAxis(bounced ? std::clamp(dx * 5, -1.0f, 1.0f) : 0.0f);
      e.frame(0.02);  // one physics step a frame
      const float before = vy;
      vy = player->get<Rigidbody2D>()->velocity().y;
      if (before < 0 && vy > 5) {  // a bounce: off the start, or off the target
        if (bounced) return player->transform().position().y > to.y;
        bounced = true;
      }
    }
    return false;
  }

  // The same scene as the checker reads it, with the target moved to `to`.
  bool modelLands(float x0, Vec3 to) {
    Level level = readLevel(app->engine->world());
    level.surfaces.clear();
    const float hw = tuning::kPlatformWidth / 2, hh = tuning::kPlatformHeight / 2;
    const float force = tuning::kPlatformJumpForce;
    level.surfaces.push_back({{x0 - hw, x0 + hw, -hh, hh}, force, true, "start"});
    level.surfaces.push_back({{to.x - hw, to.x + hw, to.y - hh, to.y + hh}, force, false, "target"});
    level.startX = x0;
    level.startY = 0.6f;
    level.sort();
    return climb(level, readJumper(app->engine->world()), to.y + hh).gaps.empty();
  }
};

// The last offset at which `lands` holds, by bisection between one that lands and one that does not.
template <class Fn>
float edge(Fn lands, float lo, float hi) {
  while (hi - lo > 0.002f) {
    const float mid = (lo + hi) / 2;
    (lands(mid) ? lo : hi) = mid;
  }
  return lo;
}

// The highest and the farthest landing of a bounce, in the model and in the physics: the model
// may fall short, by at most a step's sideways travel (0.08) or two hundredths up, never beyond.
TEST_F(Bounce, ModelReachesAsHighAndAsFarAsThePhysics) {
  const float rise = edge([&](float y) { return modelLands(0, {0, y, 0}); }, 2, 5);
  const float engineRise = edge(
      [&](float y) {
        SetUp();
        return engineLands(0, {0, y, 0});
      },
      2, 5);
  std::printf("highest landing of a plain bounce: %.3f above the start, %.3f in the physics\n", rise,
              engineRise);
  EXPECT_LE(rise, engineRise + 0.002f);
  EXPECT_GE(rise, engineRise - 0.02f);
  for (const float up : {3.0f, 3.4f, 3.8f}) {
    const float x0 = -2.4f;
    const float far = edge([&](float d) { return modelLands(x0, {x0 + d, up, 0}); }, 0, 5.3f);
    const float engineFar = edge(
        [&](float d) {
          SetUp();
          return engineLands(x0, {x0 + d, up, 0});
        },
        0, 5.3f);
    std::printf("farthest landing %.2f up: %.3f across, %.3f in the physics\n", up, far, engineFar);
    EXPECT_LE(far, engineFar + 0.002f) << up << " up";
    EXPECT_GE(far, engineFar - 0.08f) << up << " up";
  }
}

// Hand-made levels: a plain platform is 1.2 x 0.25, a saw 0.56 square; the player starts on the
// first surface.
Surface platformAt(float x, float y, bool once = false) {
  return {{x - 0.6f, x + 0.6f, y - 0.125f, y + 0.125f}, 10, once, once ? "falling" : "plain"};
}
Surface springAt(float x, float y) {
  return {{x - 0.18f, x + 0.18f, y - 0.1f, y + 0.1f}, 16, false, "spring"};
}
Rect sawAt(float x, float y) { return {x - 0.28f, x + 0.28f, y - 0.28f, y + 0.28f}; }

Level handMade(std::vector<Surface> surfaces, std::vector<Rect> hazards) {
  Level level;
  level.surfaces = std::move(surfaces);
  level.hazards = std::move(hazards);
  level.startX = level.surfaces.front().box.centreX();
  level.startY = level.surfaces.front().box.top + 0.5f;
  level.sort();
  return level;
}

TEST(LevelCheck, FindsTheGapsTheKeyboardCannotCross) {
  std::vector<Rect> sawRow;  // across the whole band
  for (float x = -2.8f; x <= 2.8f; x += 0.5f) sawRow.push_back(sawAt(x, 1.6f));
  struct Case {
    const char* name;
    Level level;
    size_t gaps;
    float leastSpeed, mostSpeed;  // of the first gap's speedNeeded
  };
  const Case cases[] = {
      {"within one bounce", handMade({platformAt(0, 0), platformAt(2, 2.5f)}, {}), 0, 0, 0},
      {"above any bounce", handMade({platformAt(0, 0), platformAt(0, 3.4f)}, {}), 1, INFINITY, INFINITY},
      // The bottom zone trails the camera as it rises, not the top of the arc.
      {"a spring's high bounce", handMade({springAt(0, 0), platformAt(0, 7.5f)}, {}), 0, 0, 0},
      // One try from a falling platform falls short; a plain one lets the player bounce to its edge.
      {"far, from a falling platform", handMade({platformAt(-2.4f, 0, true), platformAt(2.1f, 3)}, {}), 1,
       4.2f, 5},
      {"far, from a plain platform", handMade({platformAt(-2.4f, 0), platformAt(2.1f, 3)}, {}), 0, 0, 0},
      {"a row of saws in the way", handMade({platformAt(0, 0), platformAt(0, 2.5f)}, sawRow), 1, INFINITY,
       INFINITY},
      {"a saw to go round", handMade({platformAt(0, 0), platformAt(0, 3)}, {sawAt(0, 2)}), 0, 0, 0},
      // The first bounce rises into it: only a quick dodge gets round.
      {"a saw over the start", handMade({platformAt(0, 0), platformAt(0, 3)}, {sawAt(0, 1.3f)}), 1, 6, 30},
      {"two gaps, both reported",
       handMade({platformAt(0, 0), platformAt(0, 3.5f), platformAt(0, 6), platformAt(0, 9.5f)}, {}), 2,
       INFINITY, INFINITY},
  };
  for (const Case& c : cases) {
    const Climb result = climb(c.level, Jumper{}, c.level.surfaces.back().box.top);
    ASSERT_EQ(result.gaps.size(), c.gaps) << c.name;
    if (c.gaps == 0) continue;
    const float need = result.gaps.front().speedNeeded;
    if (std::isinf(c.leastSpeed)) {
      EXPECT_TRUE(std::isinf(need)) << c.name << ": " << need;
    } else {
      EXPECT_GE(need, c.leastSpeed) << c.name;
      EXPECT_LE(need, c.mostSpeed) << c.name;
    }
  }
}

// The level as the real spawner grows it: what the checker reads from the run scene.
TEST(LevelCheck, ReadsTheGrownRunScene) {
  const Grown a = growLevel(7, false, 300), again = growLevel(7, false, 300), b = growLevel(7, true, 300);
  ASSERT_EQ(a.error, "");
  ASSERT_EQ(b.error, "");
  ASSERT_EQ(a.level.surfaces.size(), again.level.surfaces.size()) << "one seed, one level";
  EXPECT_NE(a.level.surfaces.size(), b.level.surfaces.size()) << "the rule sets differ";
  EXPECT_GT(a.level.surfaces.back().box.top, 300);
  int once = 0, springs = 0;
  for (const Surface& s : a.level.surfaces) {
    once += s.once;
    springs += s.jumpForce > a.level.surfaces.front().jumpForce;
  }
  EXPECT_GT(once, 10) << "falling and fire platforms, enemies";
  EXPECT_GT(springs, 2);
  EXPECT_FALSE(a.level.hazards.empty()) << "saws and the enemies' harm";
  EXPECT_LT(a.level.wallLeft, -2.5f);
  EXPECT_GT(a.level.wallRight, 2.5f);
  EXPECT_GT(a.jumper.sideSpeed, 0);
  EXPECT_LT(a.jumper.gravity, 0);
}

}  // namespace
}  // namespace sky
