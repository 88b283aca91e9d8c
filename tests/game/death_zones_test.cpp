/*
 * Checks the zones that kill the player, the area that recycles walls and clears other things
 * away, and the camera that follows the player. The tests hand colliders straight to a zone's
 * trigger method, so no bodies have to meet, and run a frame where the effect needs one, such as a
 * removal. The fixture makes the player, its hit area and a tagged death panel first; zones come
 * later and look for them on their first frame. The tag on a collider's object largely decides
 * what a zone does with it.
 */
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
      // Off at first, so that a test can see the death switch it on.
      animator->setEnabled(false);
      player = &p.add<Player>();
      GameObject& hit = engine.world().create("HitArea", &p);
      hit.setTag(tags::kDeathPlayerZone);
      hitArea = &hit.add<BoxCollider2D>();
      GameObject& panel = engine.world().create("DeathPanel");
      // The hazard's death_panel is not set by the tests; the zone is expected to find a panel by
      // itself.
      panel.setTag(tags::kDeathPanel);
    });
  }
  // Builds a trigger box with a T on it and returns the T after one frame of 0.02 s. That frame
  // also feeds T's timers, so a test that measures time has to reset them.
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
  // Makes a new object on each call, so a thing that a zone destroyed is not handed in again.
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
  // An invulnerable player leaves the hazard untouched as well: is_collision and the animator stay
  // as they were, so the same zone can still kill later.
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
  // A thing that is not the hit area leaves the player alive, whatever falls into the zone with
  // it.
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
  // The frame inside zone() may already have counted, so the timer restarts here. Quarters add up
  // exactly in binary, which puts the sum at 1 and not a shade over.
  z.counter = 0;
  GameObject& o = z.gameObject();
  for (int i = 0; i < 4; ++i) engine.frame(0.25);  // exactly 1 s: not yet
  EXPECT_EQ(o.transform().position(), Vec3(0, 0, 0));
  EXPECT_FLOAT_EQ(z.counter, 1.0f);
  // The camera moves just before the jump, so the result shows which position is used: x 2 and y
  // 30 - 6.5 = 23.5. The zone keeps its own z of 0.
  cam.transform().setPosition({2, 30, -10});
  engine.frame(0.001);
  EXPECT_EQ(o.transform().position(), Vec3(2, 23.5f, 0));
  EXPECT_EQ(z.counter, 0);
  engine.setTimeScale(0);  // game time stopped: it stays put
  cam.transform().setPosition({0, 90, -10});
  // Twenty real seconds, but at scale 0 none of it reaches the counter.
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
    // Read only where the thing survives. A wall takes x and y from its marker, while z becomes 0
    // instead of the marker's 5 or the wall's own 9.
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
  // The player's body and hit area carry no wall tag either, yet both must survive the area.
  z.onTriggerEnter(*playerBox);
  z.onTriggerEnter(*hitArea);
  engine.frame(0.001);
  EXPECT_TRUE(ObjectRef(player->gameObject()));
  EXPECT_TRUE(ObjectRef(hitArea->gameObject()));
}

// Each recycled segment goes on top of the last one; a column the area outran comes back above
// the area's line, still end to end.
TEST_F(ZoneTest, RecycledWallSegmentsStackEndToEnd) {
  DeathPlatformZone& z = zone<DeathPlatformZone>("Recycle");  // a 1 x 1 box at 0: the line is 0.5
  EXPECT_FLOAT_EQ(z.line(), 0.5f);
  GameObject& marker = engine.world().create("NextWall");
  marker.transform().setPosition({3, 40, 5});
  z.next_wall = ObjectRef(marker);
  auto segment = [&] {
    BoxCollider2D& box = tagged(tags::kWall);
    // With height 4, a segment centred on 40 spans 38 to 42, so the next centre and the marker lie
    // at 44.
    box.setSize({0.5f, 4});
    box.gameObject().transform().setPosition({3, -1, 0});
    return &box;
  };
  struct Step {
    float lineAt;  // where the zone stands when the segment enters
    float segmentY, markerY;
  };
  // The marker carries over from row to row, so their order matters. In the third, the column goes
  // on in fours from 48: centre 100 would start at 98, below the line at 100.5, so 104 is taken.
  for (const Step s : {Step{0, 40, 44}, Step{0, 44, 48},
                       Step{100, 104, 108},  // bottom 102 is the first place at or above 100.5
                       Step{100, 108, 112}}) {
    z.gameObject().transform().setPosition({0, s.lineAt, 0});
    BoxCollider2D* box = segment();
    z.onTriggerEnter(*box);
    EXPECT_EQ(box->gameObject().transform().position(), Vec3(3, s.segmentY, 0));
    EXPECT_EQ(marker.transform().position(), Vec3(3, s.markerY, 5));
  }
}

// What carries an enabled spare (itself or an ancestor) outlives the area until the spare ends.
TEST_F(ZoneTest, SparedObjectsGoOnlyOnceTheirSpareEnds) {
  DeathPlatformZone& z = zone<DeathPlatformZone>("Recycle");
  z.gameObject().transform().setPosition({0, 10, 0});  // line 10.5
  struct Case {
    const char* name;
    bool onParent;
    float yWhenSpareEnds;
    bool survives;
  };
  for (const Case c :
       {Case{"below the line", false, 0, false}, Case{"spared through its parent", true, 0, false},
        Case{"back above the line", false, 20, true}}) {
    GameObject& parent = engine.world().create("Pickup");
    GameObject& child = engine.world().create("Body", &parent);
    auto& spare = (c.onParent ? parent : child).add<C_SpareFromRecycling>();
    const ObjectRef ref(child);
    // Handed in once, while the spare is on. No second call follows when the spare ends, so the
    // zone has to remember the object and return to it.
    z.onTriggerEnter(child.add<BoxCollider2D>());
    engine.frame(0.1);
    EXPECT_TRUE(ref) << c.name;
    // The place at the end of the spare decides: 0 is below the line at 10.5 and goes, 20 is above
    // it and stays.
    child.transform().setPosition({0, c.yWhenSpareEnds, 0});
    spare.setEnabled(false);
    engine.frame(0.1);
    EXPECT_EQ(bool(ref), c.survives) << c.name;
  }
}

TEST_F(ZoneTest, CameraFollowsThePlayerAtDepthMinusTen) {
  GameObject& cam = engine.world().create("Camera");
  cam.add<CameraScript>().player = ObjectRef(player->gameObject());
  // The player's z of 3 must not reach the camera, whose depth is fixed.
  player->gameObject().transform().setPosition({1.5f, 7, 3});
  engine.frame(0.001);
  EXPECT_EQ(cam.transform().position(), Vec3(1.5f, 7, -10));
}

}  // namespace
}  // namespace sky
