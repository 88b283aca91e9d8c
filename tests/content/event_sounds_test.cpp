// The run scene's event sounds: each pickup, the last second of its power and a fire platform
// catching play their own source once, and none of them with the effects switched off.
#include <gtest/gtest.h>

#include "app/setup.h"
#include "content/level_templates.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "game/common/keys.h"
#include "game/common/sounds.h"
#include "game/common/tags.h"
#include "game/powerups/pickups.h"
#include "game/run/player.h"
#include "tests/common/quiet_app.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

// The real run scene without its level; what a test needs is placed by hand.
struct EventSounds : ::testing::Test {
  test::TempDir dir;
  std::unique_ptr<App> app;
  GameObject* player = nullptr;

  void load(int effects) {
    app = test::quietApp(dir.path());
    ASSERT_TRUE(app);
    app->engine->store().setInt(keys::kEffects, effects);
    ASSERT_EQ(app->load(1), "");
    World& w = app->engine->world();
    w.find("Spawner", true)->setActive(false);
    player = w.find(tags::kPlayerName, true);
  }
  int plays(const char* name) {
    GameObject* o = app->engine->world().find(name, true);
    return o && o->get<AudioSource>() ? o->get<AudioSource>()->plays() : -1;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app->engine->frame(0.02);
  }
  // Takes the pickup as its trigger would, with the player's hit area.
  void take(const Template& t) {
    const ObjectRef p = app->engine->instantiate(t, {0, 20, 0});
    frames(1);
    Collider2D& hitArea = *player->child(0)->get<BoxCollider2D>();
    for (auto& c : p->components())
      if (c->isBehaviour()) static_cast<Behaviour*>(c.get())->onTriggerEnter(hitArea);
  }
};

TEST_F(EventSounds, EachPickupHasItsSoundAndItsLastSecondAWarning) {
  struct Case {
    Template (*pickup)();
    const char* sound;
    float seconds;
  };
  for (Case c : {Case{propellerHatTemplate, sounds::kHatTaken, Borrocopter::kBaseSeconds},
                 Case{rocketTemplate, sounds::kRocketTaken, RocketScript::kBaseSeconds},
                 Case{shieldTemplate, sounds::kShieldTaken, Inbulnerable::kBaseSeconds}}) {
    SCOPED_TRACE(c.sound);
    load(0);
    player->get<Rigidbody2D>()->setBodyType(BodyType::Static);  // held where it is: no fall, no death
    take(c.pickup());
    EXPECT_EQ(plays(c.sound), 1);
    const int steps = int(c.seconds / 0.02f);
    frames(steps - 60);  // 1.2 s before the end
    EXPECT_EQ(plays(sounds::kPowerEnding), 0) << "too early";
    frames(20);
    EXPECT_EQ(plays(sounds::kPowerEnding), 1) << "the last second";
    frames(80);
    EXPECT_EQ(plays(sounds::kPowerEnding), 1);
    EXPECT_EQ(plays(c.sound), 1);
  }
}

TEST_F(EventSounds, AFirePlatformCatchesWithASound) {
  load(0);
  app->engine->world().find("StartPlatform", true)->setActive(false);
  app->engine->instantiate(firePlatformTemplate(), {0, 0, 0});
  player->transform().setPosition({0.6f, 1.2f, 0});
  player->get<Rigidbody2D>()->setVelocity({0, 0});
  frames(30);
  EXPECT_EQ(plays(sounds::kFireCaught), 1);
}

TEST_F(EventSounds, NoneWithTheEffectsOff) {
  load(1);
  player->get<Rigidbody2D>()->setBodyType(BodyType::Static);
  take(shieldTemplate());
  frames(int(Inbulnerable::kBaseSeconds / 0.02f) + 10);
  for (const char* s : {sounds::kShieldTaken, sounds::kPowerEnding}) EXPECT_EQ(plays(s), 0) << s;
  load(1);
  app->engine->world().find("StartPlatform", true)->setActive(false);
  app->engine->instantiate(firePlatformTemplate(), {0, 0, 0});
  player->transform().setPosition({0.6f, 1.2f, 0});
  frames(30);
  EXPECT_EQ(plays(sounds::kFireCaught), 0);
}

}  // namespace
}  // namespace sky
