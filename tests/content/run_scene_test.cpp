#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/setup.h"
#include "engine/physics/physics.h"
#include "game/common/tags.h"
#include "game/levelgen/proceudal_platforms.h"
#include "game/run/death_zones.h"
#include "game/run/player.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

struct RunScene : ::testing::Test {
  test::TempDir dir;
  std::unique_ptr<App> app;

  void SetUp() override {
    Options o;
    o.dataDir = dir.path().string();
    o.seed = 7;
    app = makeApp(o, true);
    ASSERT_TRUE(app);
    app->engine->log().setEcho(false);
    ASSERT_EQ(app->load(1), "");
  }
  void TearDown() override { app.reset(); }
  Engine& engine() { return *app->engine; }
  GameObject* find(const char* path) { return engine().world().find(path, true); }
};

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

// Steers toward the highest platform it can still reach: a simple player that ignores hazards
// (the test keeps it invulnerable).
float steer(Engine& e, GameObject& player) {
  const Vec3 p = player.transform().position();
  const float vy = player.get<Rigidbody2D>()->velocity().y;
  const float g = 9.81f * 1.55f;
  const float peak = p.y + (vy > 0 ? vy * vy / (2 * g) : 0);
  GameObject* best = nullptr;
  e.world().forEach([&](GameObject& o) {
    if (!o.compareTag("Platform") || !o.activeInHierarchy()) return;
    const Vec3 q = o.transform().position();
    if (q.y > peak - 0.45f || q.y < p.y - 3) return;  // reachable, not far below
    if (!best || q.y > best->transform().position().y) best = &o;
  });
  if (!best) return 0;
  const float dx = best->transform().position().x - p.x;
  return std::fabs(dx) < 0.15f ? 0.0f : std::clamp(dx * 2, -1.0f, 1.0f);
}

TEST_F(RunScene, TenMinutesOfClimbingKeepTheLevelAheadAndTheSceneSmall) {
  // The character's object goes three seconds after a death: hold it by handle.
  const ObjectRef player(find(tags::kPlayerName));
  auto* spawner = find("Spawner")->get<proceudal_platforms>();
  GameObject* camera = find("Main Camera");
  size_t peakObjects = 0;
  float lowestLead = 1e9f;
  float height = 0;
  for (int frame = 0; frame < 60 * 600; ++frame) {
    // Hazards spare it so the climb reaches real heights; falling out of the view still ends it.
    if (Player* p = player ? player->get<Player>() : nullptr) {
      p->noDamage = true;
      if (!p->deadth) app->scripted.setAxis(steer(engine(), *player.get()));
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

}  // namespace
}  // namespace sky
