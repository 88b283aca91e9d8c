#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/bot_runs.h"
#include "app/driver.h"
#include "content/tuning.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/bot/bot_input.h"
#include "game/common/tags.h"
#include "game/run/death_zones.h"
#include "game/run/keep_in_column.h"
#include "game/run/player.h"
#include "tests/common/quiet_app.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

// The run scene driven as the driver drives it, command by command.
struct FairRun : ::testing::Test {
  test::TempDir dir;
  std::unique_ptr<App> app;
  std::unique_ptr<Driver> driver;
  std::unique_ptr<bot::BotInput> bot;

  void SetUp() override {
    app = test::quietApp(dir.path());
    ASSERT_TRUE(app);
    driver = std::make_unique<Driver>(*app);
  }
  void TearDown() override {
    if (app) app->engine->input().setSource(&app->scripted);
    bot.reset();
    driver.reset();
    app.reset();
  }
  void run(const std::string& line) {
    bool quit = false;
    const std::string answer = driver->execute(line, quit);
    ASSERT_NE(answer.find("\"ok\":true"), std::string::npos) << line << ": " << answer;
  }
  Engine& engine() { return *app->engine; }
  GameObject* find(const char* path) { return engine().world().find(path, true); }
  GameObject* body() { return find(tags::kPlayerName); }
  Player* player() { return body() ? body()->get<Player>() : nullptr; }
  PlayerDeath& bottom() { return *find("BottomZone")->get<PlayerDeath>(); }
  // Frames of a 60th until the player is dead or `most` have run; the frames run.
  int framesUntilDead(int most) {
    int n = 0;
    while (n < most && player() && !player()->deadth) engine().frame(1.0 / 60), ++n;
    return n;
  }
};

// Each of these seeds had a fire platform of the first spawn steps right over the start, its
// flame in the path of the first bounce: a player who keeps still for its reaction time, then
// steers as the bot does, lives through the first seconds.
TEST_F(FairRun, TheEarlySeedsSurviveAPlayerWhoStartsSteeringAfterItsReaction) {
  for (const int seed : {2, 27, 122, 193}) {
    run("set-int Tutorial 1");
    run("set-float \"Player Score\" 1000");
    run("seed " + std::to_string(seed));
    bot = std::make_unique<bot::BotInput>(engine(), &app->scripted);
    ASSERT_EQ(bot->settings().reactionSeconds, 0.35f);
    engine().input().setSource(bot.get());
    run("load 1");
    EXPECT_EQ(framesUntilDead(180), 180) << "seed " << seed << " ended in its first 3 s";
    engine().input().setSource(&app->scripted);
    bot.reset();
  }
}

// A person aims off and reacts late: each of these runs (the human-like bot's seed and rule set) ended
// in the flames of a fire platform at heights 5 to 8 within its first 2 s, when only the first
// bounce's reach was kept free of fire.
TEST_F(FairRun, TheFirstTwoBouncesMeetNoFlamesForAHumanLikePlayer) {
  struct Case {
    uint32_t seed;
    bool ruleSetB;
  };
  for (const Case c : {Case{134, false}, Case{159, false}, Case{346, false}, Case{490, false}, Case{20, true},
                       Case{129, true}, Case{411, true}, Case{633, true}}) {
    const BotRun run = playBotRun(*app, c.seed, c.ruleSetB, {.seconds = 2}, [&](bot::BotInput& b) {
      b.playLikeAPerson({.seed = c.seed * 2 + uint32_t(c.ruleSetB) + 1});
    });
    EXPECT_EQ(run.death, "") << "seed " << c.seed << " rule set " << (c.ruleSetB ? 'B' : 'A') << " at height "
                             << run.height;
  }
}

// The rocket switches the body's collider off: held hard against either wall for its whole flight
// it stays in the column, and once it is over the run ends as runs do.
TEST_F(FairRun, ARocketHeldHardLeftOrRightStaysInTheColumnAndTheRunEnds) {
  for (const int axis : {-1, 1}) {
    run("set-float \"Player Score\" 61");
    run("seed 7");
    run("load 1");
    run("frame 30");
    run("move RocketPickup 0 3.3");
    run("frame 20");
    run("input axis " + std::to_string(axis));
    const float limit = body()->get<C_KeepInColumn>()->right;
    const BoxCollider2D* hitArea = body()->child(0)->get<BoxCollider2D>();
    bool flew = false;
    float widest = 0;
    // The flight and its grace: until the hit area is back.
    for (int i = 0; i < 600 && !(flew && hitArea->enabled()); ++i) {
      engine().frame(1.0 / 60);
      ASSERT_TRUE(player() && !player()->deadth) << axis << ": died in flight";
      flew = flew || player()->rocket_is_active;
      widest = std::max(widest, std::fabs(body()->transform().position().x));
    }
    EXPECT_TRUE(flew) << axis;
    EXPECT_LE(widest, limit + 1e-3f) << axis;
    run("input axis 0");
    EXPECT_LT(framesUntilDead(3600), 3600) << axis << ": the run never ended";
    EXPECT_TRUE(bottom().is_collision) << axis << ": it fell";
  }
}

// Past the walls or below the bottom zone (a teleport, a fault) nothing holds or catches the player:
// it dies there within two seconds, so every run ends.
TEST_F(FairRun, APlayerMovedOutOfTheLevelDiesWithinTwoSeconds) {
  for (const Vec2 at : {Vec2{-10.5f, 3}, Vec2{5, 3}, Vec2{0, -40}, Vec2{-10.5f, -262}}) {
    run("seed 4");
    run("load 1");
    run("frame 30");
    run("move Player_Blue " + std::to_string(at.x) + " " + std::to_string(at.y));
    EXPECT_LE(framesUntilDead(200), 120) << at.x << ", " << at.y;
  }
}

// The bottom zone keeps as far below the view's bottom edge on every screen as on 1080 × 1920,
// where it is 6.5 below the camera exactly; a view that changes moves it at once.
TEST_F(FairRun, TheBottomZoneStaysAsFarBelowTheViewOnEveryScreen) {
  struct Case {
    int width, height;
  };
  float laidOutGap = 0;  // below the view's bottom edge on 1080 × 1920
  for (const Case c :
       {Case{1080, 1920}, Case{1080, 2400}, Case{1440, 3200}, Case{1536, 2048}, Case{1920, 1080}}) {
    run("screen " + std::to_string(c.width) + " " + std::to_string(c.height));
    run("seed 4");
    run("load 1");
    run("frame 70");  // the zone has jumped under the camera once
    const GameObject* cam = find("Main Camera");
    const float half = cam->get<Camera>()->orthographicSize;
    const float zoneY = find("BottomZone")->transform().position().y;
    const float gap = (cam->transform().position().y - half) - zoneY;
    if (c.height == 1920) {
      EXPECT_EQ(bottom().belowCamera(), 6.5f);
      laidOutGap = gap;
    }
    EXPECT_NEAR(gap, laidOutGap, 1e-3f) << c.width << "x" << c.height;
    EXPECT_NEAR(bottom().belowCamera(), half + laidOutGap, 1e-3f) << c.width << "x" << c.height;
  }
  // The screen turns: the view's bottom edge moves, and the zone with it before its next jump.
  run("screen 1080 1920");
  run("load 1");
  run("frame 70");
  const float before = find("BottomZone")->transform().position().y;
  find("CM vcam")->get<VirtualCamera>()->orthographicSize += 1.5f;
  run("frame 2");
  EXPECT_NEAR(find("BottomZone")->transform().position().y, before - 1.5f, 1e-3f);
}

}  // namespace
}  // namespace sky
