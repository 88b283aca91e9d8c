#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "game/common/tags.h"
#include "game/run/camera_script.h"
#include "game/run/death_zones.h"

namespace sky {
namespace {

// A player with its hit area, and zones to hand colliders to.
struct ZoneTest : ::testing::Test {
  Engine engine;
  Player* player = nullptr;
  Animator* animator = nullptr;
  BoxCollider2D* hitArea = nullptr;
  BoxCollider2D* playerBox = nullptr;

  ZoneTest() {
    engine.log().setEcho(false);
    engine.batch([&] {
      GameObject& p = engine.world().create("Player_Blue");
      p.setTag(tags::kPlayer);
      p.add<Rigidbody2D>();
      playerBox = &p.add<BoxCollider2D>();
      animator = &p.add<Animator>();
      animator->setEnabled(false);
      player = &p.add<Player>();
      GameObject& hit = engine.world().create("HitArea", &p);
      hit.setTag(tags::kDeathPlayerZone);
      hitArea = &hit.add<BoxCollider2D>();
      GameObject& panel = engine.world().create("DeathPanel");
      panel.setTag(tags::kDeathPanel);
    });
  }
  template <class T>
  T& zone(const char* name) {
    T* t = nullptr;
    engine.batch([&] {
      GameObject& o = engine.world().create(name);
      o.add<BoxCollider2D>().setTrigger(true);
      t = &o.add<T>();
    });
    engine.frame(0.02);  // starts: the zones find the player
    return *t;
  }
  BoxCollider2D& tagged(const char* tag) {
    GameObject& o = engine.world().create(std::string("thing-") + tag);
    o.setTag(tag);
    return o.add<BoxCollider2D>();
  }
};

TEST_F(ZoneTest, HazardKillsUnlessInvulnerableAndOnlyThroughTheHitArea) {
  DeathZone& z = zone<DeathZone>("Saw");
  EXPECT_EQ(z.player.get(), &player->gameObject());
  EXPECT_NE(z.death_panel.get(), nullptr);
  z.onTriggerEnter(*playerBox);  // the body itself is not the hit area
  EXPECT_FALSE(player->deadth);
  player->noDamage = true;
  z.onTriggerEnter(*hitArea);
  EXPECT_FALSE(player->deadth);
  EXPECT_FALSE(z.is_collision);
  EXPECT_FALSE(animator->enabled());
  player->noDamage = false;
  z.onTriggerEnter(*hitArea);
  EXPECT_TRUE(player->deadth);
  EXPECT_TRUE(z.is_collision);
  EXPECT_TRUE(animator->enabled());
  EXPECT_TRUE(animator->getBool(params::kPlayerHit));
}

TEST_F(ZoneTest, BottomZoneKillsEvenAnInvulnerablePlayer) {
  PlayerDeath& z = zone<PlayerDeath>("Bottom");
  player->noDamage = true;
  z.onTriggerEnter(tagged("Coin"));
  EXPECT_FALSE(player->deadth);
  z.onTriggerEnter(*hitArea);
  EXPECT_TRUE(player->deadth);
  EXPECT_TRUE(animator->getBool(params::kPlayerHit));
}

TEST_F(ZoneTest, BottomZoneJumpsBelowTheCameraOnlyAfterMoreThanASecond) {
  GameObject& cam = engine.world().create("CM vcam");
  cam.transform().setPosition({1, 20, -10});
  PlayerDeath& z = zone<PlayerDeath>("Bottom");  // one 0.02 s frame has run
  z.camera = ObjectRef(cam);
  z.counter = 0;
  GameObject& o = z.gameObject();
  for (int i = 0; i < 4; ++i) engine.frame(0.25);  // exactly 1 s: not yet
  EXPECT_EQ(o.transform().position(), Vec3(0, 0, 0));
  EXPECT_FLOAT_EQ(z.counter, 1.0f);
  cam.transform().setPosition({2, 30, -10});
  engine.frame(0.001);
  EXPECT_EQ(o.transform().position(), Vec3(2, 23.5f, 0));
  EXPECT_EQ(z.counter, 0);
  engine.time().setTimeScale(0);  // game time stopped: it stays put
  cam.transform().setPosition({0, 90, -10});
  for (int i = 0; i < 200; ++i) engine.frame(0.1);
  EXPECT_EQ(o.transform().position(), Vec3(2, 23.5f, 0));
}

TEST_F(ZoneTest, RecyclingMovesWallsToTheirMarkersAndDestroysOtherThings) {
  DeathPlatformZone& z = zone<DeathPlatformZone>("Recycle");
  GameObject& right = engine.world().create("NextWall");
  right.transform().setPosition({3, 40, 5});
  GameObject& left = engine.world().create("NextLeftWall");
  left.transform().setPosition({-3, 41, 5});
  z.next_wall = ObjectRef(right);
  z.next_left_wall = ObjectRef(left);
  struct Case {
    const char* tag;
    bool survives;
    Vec3 at;
  };
  for (const Case c : {Case{"Wall", true, {3, 40, 0}}, Case{"LeftWall", true, {-3, 41, 0}},
                       Case{"Coin", false, {}}, Case{"Platform", false, {}}, Case{"Untagged", false, {}}}) {
    BoxCollider2D& box = tagged(c.tag);
    box.gameObject().transform().setPosition({7, -2, 9});
    ObjectRef ref(box.gameObject());
    z.onTriggerEnter(box);
    engine.frame(0.001);
    EXPECT_EQ(bool(ref), c.survives) << c.tag;
    if (c.survives) {
      EXPECT_EQ(ref->transform().position(), c.at) << c.tag;
    }
  }
  z.onTriggerEnter(*playerBox);
  z.onTriggerEnter(*hitArea);
  engine.frame(0.001);
  EXPECT_TRUE(ObjectRef(player->gameObject()));
  EXPECT_TRUE(ObjectRef(hitArea->gameObject()));
}

TEST_F(ZoneTest, CameraFollowsThePlayerAtDepthMinusTen) {
  GameObject& cam = engine.world().create("Camera");
  cam.add<CameraScript>().player = ObjectRef(player->gameObject());
  player->gameObject().transform().setPosition({1.5f, 7, 3});
  engine.frame(0.001);
  EXPECT_EQ(cam.transform().position(), Vec3(1.5f, 7, -10));
}

}  // namespace
}  // namespace sky
