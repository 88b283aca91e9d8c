/*
 * Checks how platforms answer a landing: the bounce velocity, the jump sound, the delayed sinking
 * and the spring's animation flag. The fixture's tests build a platform, pass it the result of
 * contact() through onContact, then read back the body, the platform or the sound source. Delays
 * advance only through engine.frame, mostly in steps of 0.02 s, so a time is a count of frames.
 * The last test adds Physics2D and lets a real fall produce the contact.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "game/common/tags.h"
#include "game/platforms/platform.h"

namespace sky {
namespace {

// Contacts are handed to the behaviours directly: the bounce rule is about what a contact carries.
struct PlatformTest : ::testing::Test {
  Engine engine;
  GameObject* faller = nullptr;
  Rigidbody2D* body = nullptr;
  BoxCollider2D* fallerBox = nullptr;

  PlatformTest() {
    engine.log().setEcho(false);
    faller = &engine.world().create("faller");
    body = &faller->add<Rigidbody2D>();
    fallerBox = &faller->add<BoxCollider2D>();
  }
  template <class T>
  T& makePlatform(const char* name = "platform") {
    T* t = nullptr;
    // The batch runs its lambda before it returns, so t is set by the time it is dereferenced
    // below.
    engine.batch([&] {
      GameObject& o = engine.world().create(name);
      o.add<BoxCollider2D>();
      t = &o.add<T>();
    });
    return *t;
  }
  // With withBody false the collider is still set and only otherBody is null, as for something
  // solid that has no rigidbody.
  Contact2D contact(Vec2 relative, bool withBody = true) {
    Contact2D c;
    c.other = fallerBox;
    c.otherBody = withBody ? body : nullptr;
    c.relativeVelocity = relative;
    return c;
  }
};

TEST_F(PlatformTest, BounceRuleLandsAtZeroAndBelowAndKeepsHorizontalVelocity) {
  struct Case {
    float ry;
    bool bounces;
  };
  Platform& p = makePlatform<Platform>();
  for (const Case c : {Case{-12, true}, Case{0, true}, Case{0.01f, false}, Case{5, false}}) {
    // Set anew in each round, since a bounce leaves 10 in y. A case that must not bounce has to
    // find its own ry unchanged, for instance 0.01.
    body->setVelocity({1.5f, c.ry});
    p.onContact(contact({-1.5f, c.ry}));
    EXPECT_EQ(body->velocity(), c.bounces ? Vec2(1.5f, 10) : Vec2(1.5f, c.ry)) << c.ry;
  }
}

TEST_F(PlatformTest, PlatformPlaysTheSharedJumpSoundOnlyForALanding) {
  GameObject& sound = engine.world().create("JumpSound");
  sound.setTag(tags::kJumpSound);
  auto& source = sound.add<AudioSource>();
  Platform& p = makePlatform<Platform>();
  engine.frame(0.02);  // start finds the sound
  // The rising contact comes first, so the single play counted at the end can only come from the
  // landing.
  p.onContact(contact({0, 3}));
  EXPECT_EQ(source.plays(), 0);
  p.onContact(contact({0, -3}));
  EXPECT_EQ(source.plays(), 1);
}

TEST_F(PlatformTest, ContactWithoutABodyIsIgnored) {
  Platform& p = makePlatform<Platform>();
  FallPlatform& f = makePlatform<FallPlatform>("fall");
  body->setVelocity({0, -3});
  p.onContact(contact({0, -3}, false));
  f.onContact(contact({0, -3}, false));
  // 30 frames are 0.6 s, twice the sinking delay, so a countdown started by mistake would have run
  // out.
  for (int i = 0; i < 30; ++i) engine.frame(0.02);
  EXPECT_FALSE(f.sinking());
}

TEST_F(PlatformTest, FallPlatformSinksAfterThreeTenthsInScaledTime) {
  FallPlatform& f = makePlatform<FallPlatform>();
  GameObject& o = f.gameObject();
  o.transform().setPosition({1, 5, -2});
  body->setVelocity({0, -8});
  f.onContact(contact({0, -8}));
  EXPECT_EQ(body->velocity(), Vec2(0, 10));
  engine.setTimeScale(0);  // frozen: neither the delay nor the sinking runs
  // One second of unscaled time, more than three times the delay: a countdown on unscaled time
  // would have moved the platform.
  for (int i = 0; i < 50; ++i) engine.frame(0.02);
  EXPECT_EQ(o.transform().position(), Vec3(1, 5, -2));
  engine.setTimeScale(1);
  // 14 × 0.02 = 0.28 s, one frame short of the delay; the frames at time scale 0 added nothing to
  // it.
  for (int i = 0; i < 14; ++i) engine.frame(0.02);
  EXPECT_FALSE(f.sinking()) << "0.28 s after the landing";
  EXPECT_EQ(o.transform().position(), Vec3(1, 5, -2));
  // The 15th frame completes 0.3 s and only raises the flag; the movement starts in the frame
  // after it.
  engine.frame(0.02);
  EXPECT_TRUE(f.sinking()) << "0.3 s after the landing";
  engine.frame(0.02);  // first sinking frame: down 3 × 0.02 and z = 1
  EXPECT_NEAR(o.transform().position().y, 5 - 0.06f, 1e-5);
  EXPECT_EQ(o.transform().position().z, 1);
  for (int i = 0; i < 50; ++i) engine.frame(0.02);
  // One sinking frame above and 50 here make 51 × 0.06 = 3.06 units, so y ends near 1.94. The
  // tolerance is wider because rounding adds up over the frames.
  EXPECT_NEAR(o.transform().position().y, 5 - 51 * 0.06f, 1e-3);
}

TEST_F(PlatformTest, RisingIntoAFallPlatformDoesNotStartIt) {
  FallPlatform& f = makePlatform<FallPlatform>();
  body->setVelocity({0, 4});
  f.onContact(contact({0, 4}));
  for (int i = 0; i < 30; ++i) engine.frame(0.02);
  EXPECT_FALSE(f.sinking());
  EXPECT_EQ(body->velocity(), Vec2(0, 4));
}

TEST_F(PlatformTest, FallPlatformDestroyedBeforeItsDelayNeverSinks) {
  FallPlatform& f = makePlatform<FallPlatform>();
  f.onContact(contact({0, -1}));
  EXPECT_EQ(engine.sequences().running(), 1u);
  engine.destroy(ObjectRef(f.gameObject()));
  // A single frame is far less than the 0.3 s delay, so the sequence is gone because its object
  // was destroyed, not because it ran to its end.
  engine.frame(0.02);
  EXPECT_EQ(engine.sequences().running(), 0u);
}

TEST_F(PlatformTest, SpringSetsActivateJumperForThreeTenthsFromTheFirstLanding) {
  JumpTable* spring = nullptr;
  engine.batch([&] {
    GameObject& o = engine.world().create("spring");
    o.add<BoxCollider2D>();
    o.add<Animator>();
    spring = &o.add<JumpTable>();
    // Differs from the 10 of a plain platform, so the velocity checked below must come from this
    // field.
    spring->jumpForce = 16;
  });
  GameObject& sound = engine.world().create("JumperSound");
  sound.setTag(tags::kJumperSound);
  auto& source = sound.add<AudioSource>();
  engine.frame(0.02);
  Animator& anim = *spring->gameObject().get<Animator>();
  spring->onContact(contact({0, -5}));
  EXPECT_TRUE(anim.getBool(params::kActivateJumper));
  EXPECT_EQ(body->velocity().y, 16);
  EXPECT_EQ(source.plays(), 1);
  // Landings do not extend each other: the first one's 0.3 s ends after 10 + 4 + 1 = 15 frames,
  // although the second came at frame 10.
  for (int i = 0; i < 10; ++i) engine.frame(0.02);  // a second landing 0.2 s later
  spring->onContact(contact({0, -5}));
  for (int i = 0; i < 4; ++i) engine.frame(0.02);
  EXPECT_TRUE(anim.getBool(params::kActivateJumper)) << "0.28 s after the first";
  engine.frame(0.02);
  EXPECT_FALSE(anim.getBool(params::kActivateJumper)) << "0.3 s after the first";
  // The second landing's own 0.3 s ends 0.5 s after the first, which is the last of these 10
  // frames.
  for (int i = 0; i < 10; ++i) engine.frame(0.02);
  EXPECT_FALSE(anim.getBool(params::kActivateJumper)) << "the second sequence only sets false again";
  spring->onContact(contact({0, 2}));  // rising into it
  EXPECT_FALSE(anim.getBool(params::kActivateJumper));
  EXPECT_EQ(source.plays(), 2);
}

// Through the real physics: a body dropped on a one-way platform leaves it at +10.
TEST(PlatformPhysics, DroppedBodyBouncesOffAOneWayPlatform) {
  Engine engine;
  engine.addSystem(std::make_unique<Physics2D>());
  engine.batch([&] {
    GameObject& platform = engine.world().create("platform");
    auto& box = platform.add<BoxCollider2D>(Vec2{1.2f, 0.25f});
    box.setOneWay(true);
    platform.add<Platform>();
  });
  GameObject& ball = engine.world().create("ball");
  // The fall of about 2.7 units takes some 0.74 s, in which the ball drifts 0.37 to x = 0.57,
  // still above the platform's half width of 0.6.
  ball.transform().setPosition({0.2f, 3, 0});
  auto& b = ball.add<Rigidbody2D>();
  ball.add<BoxCollider2D>(Vec2{0.4f, 0.4f}).setFriction(0);  // as the player's body
  b.setVelocity({0.5f, 0});
  float best = -100;
  bool bounced = false;
  // 2.4 s cover the fall (0.74 s) and the rise (1.02 s) but end before a second landing at about
  // 2.8 s.
  for (int i = 0; i < 120; ++i) {
    engine.frame(0.02);
    if (!bounced && b.velocity().y > 9) {
      bounced = true;
      EXPECT_EQ(b.velocity(), Vec2(0.5f, 10)) << "horizontal velocity carries over";
    }
    // Heights before the bounce are left out, so the drop height of 3 cannot pass for the peak.
    if (bounced) best = std::max(best, ball.transform().position().y);
  }
  EXPECT_TRUE(bounced);
  // 0.325 is half the platform's height plus half the ball's, 0.125 + 0.2. With 5.1 for the rise
  // the peak is about 5.42; the tolerance allows for motion in discrete steps.
  EXPECT_NEAR(best, 0.325f + 100 / (2 * 9.81f), 0.3f);  // rises v²/2g above where it landed
}

}  // namespace
}  // namespace sky
