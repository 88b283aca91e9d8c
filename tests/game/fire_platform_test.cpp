#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/render/sprite_renderer.h"
#include "game/common/tags.h"
#include "game/platforms/fire_platform.h"

namespace sky {
namespace {

// A fire platform with three sprite children (base and two flames) and a body landing on it.
struct FireScene {
  Engine engine;
  firePlatform* fire = nullptr;
  ObjectRef platform;
  Rigidbody2D* body = nullptr;
  BoxCollider2D* bodyBox = nullptr;

  FireScene() {
    engine.log().setEcho(false);
    engine.batch([&] {
      GameObject& o = engine.world().create("FirePlatform");
      o.add<BoxCollider2D>().setOneWay(true);
      fire = &o.add<firePlatform>();
      for (const char* name : {"Base", "Flame1", "Flame2"}) {
        GameObject& c = engine.world().create(name, &o);
        c.add<SpriteRenderer>();
      }
      for (size_t i : {1, 2}) {
        GameObject& flame = *o.child(i);
        flame.add<BoxCollider2D>().setTrigger(true);
        flame.add<Animator>().setBool(params::kIsOn, true);
        (i == 1 ? fire->fire1 : fire->fire2) = ObjectRef(flame);
      }
      platform = ObjectRef(o);
      GameObject& faller = engine.world().create("faller");
      body = &faller.add<Rigidbody2D>();
      bodyBox = &faller.add<BoxCollider2D>();
    });
    engine.frame(1.0 / 60);  // starts; the frame time is now a 60th
  }
  void land(float ry) {
    Contact2D c;
    c.other = bodyBox;
    c.otherBody = body;
    c.relativeVelocity = {0, ry};
    fire->onContact(c);
  }
  float alpha(size_t child) { return platform->child(child)->get<SpriteRenderer>()->color.a; }
  void frames(int n, double seconds = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.frame(seconds);
  }
};

struct FireTest : ::testing::Test, FireScene {};

TEST_F(FireTest, ALandingAtZeroOrBelowBurnsRisingDoesNot) {
  struct Case {
    float ry;
    bool burns;
  };
  for (const Case c : {Case{-12, true}, Case{0, true}, Case{0.01f, false}, Case{4, false}}) {
    FireScene t;  // a fresh platform each
    t.body->setVelocity({1, c.ry});
    t.land(c.ry);
    EXPECT_EQ(t.alpha(0), c.burns ? 0.99f : 1.0f) << c.ry;
    EXPECT_EQ(t.engine.sequences().running(), c.burns ? 3u : 0u) << c.ry;
    EXPECT_EQ(t.body->velocity(), Vec2(1, c.ry)) << "the fire platform itself bounces nothing";
    t.frames(40);
    EXPECT_EQ(bool(t.platform), !c.burns) << c.ry;
  }
}

// At 60 frames a second: 0.01 a frame for as long as the fade runs, and the platform goes 0.5 s
// after the landing whatever its alpha; the flames keep their collider and "isOn".
TEST_F(FireTest, FadesByTheFrameAndGoesHalfASecondAfterTheLanding) {
  land(-5);
  for (int frame = 1; frame <= 28; ++frame) {
    engine.frame(1.0 / 60);
    for (size_t c : {0, 1, 2}) ASSERT_NEAR(alpha(c), 0.99f - 0.01f * frame, 1e-4) << "frame " << frame;
  }
  for (GameObject* f : {fire->fire1.get(), fire->fire2.get()}) {
    EXPECT_TRUE(f->get<BoxCollider2D>()->enabled());
    EXPECT_TRUE(f->get<Animator>()->getBool(params::kIsOn));
  }
  frames(1);  // 0.4833 s
  EXPECT_TRUE(platform);
  frames(2);  // 0.5167 s
  EXPECT_FALSE(platform);
}

TEST_F(FireTest, FrozenTheDestructionWaitsWhileTheFadesStillDarken) {
  land(-5);
  engine.setTimeScale(0);
  frames(50);
  EXPECT_TRUE(platform);
  EXPECT_NEAR(alpha(0), 0.99f - 0.5f, 1e-4) << "0.01 on every frozen frame";
  engine.setTimeScale(1);
  frames(29);
  EXPECT_TRUE(platform);
  frames(2);
  EXPECT_FALSE(platform);
}

// The second landing starts three more fades and another destruction request: each sprite loses
// 0.02 a frame from then on, and the first request still decides.
TEST_F(FireTest, TwoLandingsATenthApartDoubleTheFadeAndTheFirstRequestDecides) {
  land(-5);
  frames(6);  // 0.1 s
  land(-5);
  for (int frame = 0; frame < 20; ++frame) {
    const float before[3] = {alpha(0), alpha(1), alpha(2)};
    engine.frame(1.0 / 60);
    for (size_t c : {0, 1, 2}) ASSERT_NEAR(before[c] - alpha(c), 0.02f, 1e-4) << "frame " << frame;
  }
  frames(4);  // 0.5 s after the first landing
  EXPECT_FALSE(platform);
}

}  // namespace
}  // namespace sky
