#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/setup.h"
#include "content/tuning.h"
#include "engine/physics/physics.h"
#include "game/bot/bot_input.h"
#include "game/common/tags.h"
#include "game/levelgen/proceudal_platforms.h"
#include "game/run/death_zones.h"
#include "game/run/player.h"
#include "tests/common/quiet_app.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

struct RunScene : ::testing::Test {
  test::TempDir dir;
  std::unique_ptr<App> app;
  std::unique_ptr<bot::BotInput> bot;

  void SetUp() override {
    app = test::quietApp(dir.path(), 7);
    ASSERT_TRUE(app);
    ASSERT_EQ(app->load(1), "");
  }
  void TearDown() override {
    if (app) app->engine->input().setSource(&app->scripted);
    bot.reset();
    app.reset();
  }
  // The bot climbs, steering through the input as a player would.
  void play() {
    bot = std::make_unique<bot::BotInput>(engine(), &app->scripted);
    engine().input().setSource(bot.get());
  }
  Engine& engine() { return *app->engine; }
  GameObject* find(const char* path) { return engine().world().find(path, true); }
  Player& player() { return *find(tags::kPlayerName)->get<Player>(); }
  float cameraY() { return find("Main Camera")->transform().position().y; }
  // How far the spawn front stands above the camera (-infinity once the spawner is gone).
  float frontLead() {
    GameObject* spawner = find("Spawner");
    if (!spawner) return -std::numeric_limits<float>::infinity();
    return spawner->get<proceudal_platforms>()->spawnFront().y - cameraY();
  }
  // Nothing here may end the climb: hazards spare the player, and the bottom zone's mark is wiped.
  // A rocket the test lights stays lit, also after a rocket pickup taken on the way ends its own.
  bool keepRocket = false;
  void frame(double seconds) {
    player().noDamage = true;
    player().deadth = false;
    if (keepRocket) player().rocket_is_active = true;
    engine().frame(seconds);
  }
};

constexpr float kHalfView = tuning::kViewHalfHeight;
constexpr float kScreen = 2 * kHalfView;

// What is wrong with one side's wall column, or "" when it is one unbroken column over the view.
std::string columnFault(Engine& e, const char* tag, float cameraY) {
  std::vector<Vec3> at;
  e.world().forEach([&](GameObject& o) {
    if (o.compareTag(tag)) at.push_back(o.transform().position());
  });
  std::sort(at.begin(), at.end(), [](Vec3 a, Vec3 b) { return a.y < b.y; });
  const float h = tuning::kWallSegmentHeight;
  char text[160] = "";
  for (size_t i = 1; i < at.size(); ++i)
    if (std::fabs(at[i].y - at[i - 1].y - h) > 1e-3f || at[i].x != at[0].x) {
      std::snprintf(text, sizeof text, "%s segments at y %.3f and %.3f (x %.2f, %.2f)", tag, at[i - 1].y,
                    at[i].y, at[i - 1].x, at[i].x);
      return text;
    }
  if (at.empty() || at.front().y - h / 2 > cameraY - kHalfView || at.back().y + h / 2 < cameraY + kHalfView) {
    std::snprintf(text, sizeof text, "%s column does not cover the view at camera y %.2f", tag, cameraY);
    return text;
  }
  return "";
}

TEST_F(RunScene, HoldsWhatTheBehavioursRelyOn) {
  GameObject* player = find(tags::kPlayerName);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->tag(), tags::kPlayer);
  ASSERT_GE(player->childCount(), 6u);
  EXPECT_EQ(player->child(0)->tag(), tags::kDeathPlayerZone);
  EXPECT_NE(player->get<Player>(), nullptr);
  EXPECT_NE(player->get<Rigidbody2D>(), nullptr);
  EXPECT_NE(engine().world().findWithTag(tags::kJumpSound), nullptr);
  EXPECT_NE(engine().world().findWithTag(tags::kJumperSound), nullptr);
  EXPECT_NE(engine().world().findWithTag(tags::kWall), nullptr);
  EXPECT_NE(engine().world().findWithTag(tags::kLeftWall), nullptr);
}

TEST_F(RunScene, TenMinutesOfClimbingKeepTheLevelAheadAndTheSceneSmall) {
  // The character's object goes three seconds after a death: hold it by handle.
  const ObjectRef player(find(tags::kPlayerName));
  auto* spawner = find("Spawner")->get<proceudal_platforms>();
  GameObject* camera = find("Main Camera");
  size_t peakObjects = 0;
  float lowestLead = 1e9f;
  float height = 0;
  play();
  for (int frame = 0; frame < 60 * 600; ++frame) {
    // Hazards spare it so the climb reaches real heights; falling out of the view still ends it.
    if (Player* p = player ? player->get<Player>() : nullptr) {
      p->noDamage = true;
      height = p->lastScore;
    }
    engine().frame(1.0 / 60);
    peakObjects = std::max(peakObjects, engine().world().count());
    if (frame > 60)
      lowestLead = std::min(lowestLead, spawner->spawnFront().y - camera->transform().position().y);
  }
  std::printf("height reached %.1f, peak live objects %zu, least lead of the front over the camera %.1f\n",
              height, peakObjects, lowestLead);
  EXPECT_LT(peakObjects, 400u);
  // At least one screen (two half-heights) above the top of the view.
  EXPECT_GT(lowestLead, 6.22f + 2 * 6.22f);
  EXPECT_GT(height, 30.0f) << "the player climbs";
}

TEST_F(RunScene, WallIsOneUnbrokenColumnThroughARocketClimbAndSlowFrames) {
  keepRocket = true;
  std::string fault;
  auto check = [&] {
    for (const char* tag : {tags::kLeftWall, tags::kWall})
      if (fault.empty()) fault = columnFault(engine(), tag, cameraY());
  };
  while (fault.empty() && player().lastScore < 5000) {
    frame(1.0 / 60);
    check();
  }
  EXPECT_EQ(fault, "") << "at height " << player().lastScore;
  const float before = player().lastScore;
  for (int i = 0; i < 600 && fault.empty(); ++i) {  // a rocket at three frames a second: 4.7 units a frame
    frame(1.0 / 3);
    check();
  }
  EXPECT_EQ(fault, "") << "at height " << player().lastScore;
  EXPECT_GT(player().lastScore, before + 2500);
}

// The bot for three hours of game time. Should it drop out of the view it is put back at the
// camera's height, and should it make no height for ten seconds it gets a spring's kick: the test
// is about the level ahead, not the bot.
TEST_F(RunScene, SpawnFrontStaysAScreenAboveTheViewHourAfterHour) {
  GameObject* body = find(tags::kPlayerName);
  auto kick = [&] {
    Rigidbody2D& rb = *body->get<Rigidbody2D>();
    rb.setVelocity({rb.velocity().x, tuning::kSpringJumpForce});
  };
#ifdef __SANITIZE_ADDRESS__
  constexpr long kHours = 1;  // the sanitizers' build: an hour keeps CI in bounds
#else
  constexpr long kHours = 3;
#endif
  constexpr long kFrames = 60L * kHours * 3600;
  float leastLead = 1e9f, best = 0;
  long bestAt = 0;
  int helps = 0;
  play();
  for (long i = 0; i < kFrames; ++i) {
    frame(1.0 / 60);
    if (body->transform().position().y < cameraY() - kHalfView) {
      body->transform().setPosition({0, cameraY(), 0});
      kick();
      ++helps;
    }
    if (player().lastScore > best) {
      best = player().lastScore;
      bestAt = i;
    } else if (i - bestAt > 600) {
      kick();
      bestAt = i;
      ++helps;
    }
    if (i > 60) leastLead = std::min(leastLead, frontLead());
  }
  std::printf("height %.0f, least lead of the front over the camera %.1f, helped %d times\n",
              player().lastScore, leastLead, helps);
  EXPECT_GT(player().lastScore, 25000 * kHours / 3);
  EXPECT_GE(leastLead, kHalfView + kScreen);
}

// Climbs that move the camera several units between two steps: none may carry objects past the
// recycling area.
TEST_F(RunScene, FastClimbsKeepTheSceneSmall) {
  struct Case {
    const char* name;
    double frameSeconds;
    bool rocket;
    float carry;  // units the player is lifted every 30 frames
  };
  for (const Case c : {Case{"carried by 5-unit jumps", 1.0 / 60, false, 5},
                       Case{"rocket at three frames a second", 1.0 / 3, true, 0}}) {
    app.reset();
    SetUp();
    GameObject* body = find(tags::kPlayerName);
    keepRocket = c.rocket;
    // What the climb adds over the scene's own objects (interface, sounds) is what must stay bounded.
    const size_t loaded = engine().world().count();
    size_t peak = 0;
    for (int i = 0; player().lastScore < 1000 && i < 100000; ++i) {
      if (c.carry > 0 && i % 30 == 0) {
        const Vec3 p = body->transform().position();
        body->transform().setPosition({p.x, p.y + c.carry, p.z});
      }
      frame(c.frameSeconds);
      peak = std::max(peak, engine().world().count());
    }
    std::printf("%s: height %.0f, peak live objects %zu\n", c.name, player().lastScore, peak);
    EXPECT_GE(player().lastScore, 1000) << c.name;
    EXPECT_LT(peak - loaded, 290u) << c.name;
  }
}

TEST_F(RunScene, HeldAgainstAWallThePlayerNeverStandsOnItsSeams) {
  GameObject* body = find(tags::kPlayerName);
  app->scripted.setAxis(-1);
  int still = 0, longest = 0;
  for (int i = 0; i < 60 * 60; ++i) {
    // Lifted every few seconds so it slides down past many seams, at many speeds.
    if (i % 150 == 0) {
      const Vec3 p = body->transform().position();
      body->transform().setPosition({p.x, p.y + 3.1f + 0.37f * float(i % 7), p.z});
    }
    frame(1.0 / 60);
    still = std::fabs(body->get<Rigidbody2D>()->velocity().y) < 1e-3f ? still + 1 : 0;
    longest = std::max(longest, still);
  }
  EXPECT_LT(longest, 10) << "frames at rest against the wall";
}

}  // namespace
}  // namespace sky
