/*
 * Checks how an enemy walks, how a stomp kills it and how markers turn it, on a small scene built
 * in code. The constructor wires the scene and runs one frame so that the scripts start; a test
 * then hands a contact or trigger entry straight to a handler and steps time with frames().
 * Delayed effects, such as the removal of the root, show only once enough frames have run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/platforms/animal_enemy.h"

namespace sky {
namespace {

// An enemy as the templates build it: the root walks the walker (tagged "AnimalEnemy"), whose child
// 0 is the harm and child 1 the burst; two markers turn it. Contacts and entries are handed over.
struct EnemyScene {
  Engine engine;
  // Turns false once its object is destroyed, which is how the tests see the removal; the raw
  // pointers below give no such sign.
  ObjectRef root;
  GameObject* walker = nullptr;
  AnimalEnemyScript* walk = nullptr;
  AnimalEnemyDeath* death = nullptr;
  AudioSource* stomp = nullptr;
  Rigidbody2D* body = nullptr;
  BoxCollider2D* bodyBox = nullptr;

  explicit EnemyScene(bool withAnimator = true) {
    engine.log().setEcho(false);
    engine.batch([&] {
      GameObject& r = engine.world().create("Enemy");
      root = ObjectRef(r);
      walk = &r.add<AnimalEnemyScript>();
      walk->speed = -0.5f;
      walker = &engine.world().create("Walker", &r);
      walker->setTag(tags::kAnimalEnemy);
      // z starts at 3 so that the walk test can see it forced to 0.
      walker->transform().setPosition({1, 2, 3});
      walker->add<Rigidbody2D>(BodyType::Kinematic);
      walker->add<BoxCollider2D>().setOneWay(true);
      walker->add<SpriteRenderer>();
      death = &walker->add<AnimalEnemyDeath>();
      death->enemy = root;
      stomp = &walker->add<AudioSource>();
      death->audio_dead = Ref<AudioSource>(stomp);
      if (withAnimator) death->anim_ = Ref<Animator>(walker->add<Animator>());
      // Creation order fixes the child indexes the tests use: this is child 0, the burst below
      // child 1.
      engine.world().create("Harm", walker).add<BoxCollider2D>().setTrigger(true);
      GameObject& burst = engine.world().create("Burst", walker);
      burst.add<ParticleSystem>().burstCount = 5;
      burst.setActive(false);
      walk->enemy = ObjectRef(*walker);
      GameObject& faller = engine.world().create("faller");
      body = &faller.add<Rigidbody2D>();
      bodyBox = &faller.add<BoxCollider2D>();
    });
    engine.frame(0.02);  // starts
  }
  // The box is filled in either way; withBody = false leaves only the body null.
  Contact2D contact(Vec2 relative, bool withBody = true) {
    Contact2D c;
    c.other = bodyBox;
    c.otherBody = withBody ? body : nullptr;
    c.relativeVelocity = relative;
    return c;
  }
  float x() { return walker->transform().position().x; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(0.02);
  }
};

struct EnemyTest : ::testing::Test, EnemyScene {};

TEST_F(EnemyTest, WalksByScaledTimeUntilStomped) {
  const float x0 = x();
  frames(10);
  EXPECT_NEAR(x(), x0 - 0.5f * 0.2f, 1e-5);
  EXPECT_EQ(walker->transform().position().z, 0) << "the walk sets z to 0";
  engine.setTimeScale(0.5f);
  frames(10);
  // The first ten frames of 0.02 s gave 0.2 s and moved x by -0.1; at half speed ten more add only
  // 0.1 s, so x is now 0.15 below its start.
  EXPECT_NEAR(x(), x0 - 0.5f * 0.3f, 1e-5);
  engine.setTimeScale(1);
  body->setVelocity({0, -3});
  death->onContact(contact({0, -3}));
  const float stompedAt = x();
  frames(10);
  EXPECT_EQ(x(), stompedAt);
}

// Bounced up by exactly jumpForce, the horizontal velocity kept; sound by "EFFECTS"; "Dead" set;
// both colliders off, the burst shown; removed (with its sprite hidden) 1.5 s later.
TEST(EnemyStomp, BouncesOnceSilencedByEffectsAndGoesAfterOneAndAHalfSeconds) {
  struct Case {
    // nullopt leaves the key out of the store. An absent key, 0 and 2 sound; 1 and 3 are silent.
    std::optional<int> effects;
    bool sound;
  };
  for (const Case c :
       {Case{std::nullopt, true}, Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}}) {
    // Each row needs its own scene, since a stomp ends with the enemy removed and the setting
    // stays in the store.
    EnemyScene s;
    if (c.effects) s.engine.store().setInt(keys::kEffects, *c.effects);
    s.death->jumpForce = 12;
    s.body->setVelocity({1.5f, -12});
    s.death->onContact(s.contact({1.5f, -12}));
    const char* which = c.effects ? "set" : "absent";
    EXPECT_EQ(s.body->velocity(), Vec2(1.5f, 12)) << which;
    EXPECT_EQ(s.stomp->plays(), c.sound ? 1 : 0) << which;
    EXPECT_TRUE(s.death->is_dead);
    EXPECT_TRUE(s.death->anim_->getBool(params::kDead));
    EXPECT_FALSE(s.walker->get<BoxCollider2D>()->enabled()) << "no second stomp";
    EXPECT_FALSE(s.walker->child(0)->get<BoxCollider2D>()->enabled()) << "no harm";
    EXPECT_TRUE(s.walker->child(1)->activeSelf());
    EXPECT_GT(s.walker->child(1)->get<ParticleSystem>()->particleCount(), 0);
    s.frames(74);  // 1.48 s
    EXPECT_TRUE(s.root);
    EXPECT_TRUE(s.walker->get<SpriteRenderer>()->enabled());
    // 76 frames make 1.52 s, just past the 1.5 s delay. The walker is a child of the root, so it
    // is not read from here on.
    s.frames(2);
    EXPECT_FALSE(s.root) << which;
  }
}

// Two separate refusals: a body moving up at 4, then a downward contact that carries no body to
// bounce.
TEST(EnemyStomp, RisingIntoItOrWithoutABodyDoesNotStomp) {
  EnemyScene s;
  s.body->setVelocity({0, 4});
  s.death->onContact(s.contact({0, 4}));
  s.death->onContact(s.contact({0, -4}, false));
  EXPECT_EQ(s.body->velocity(), Vec2(0, 4));
  EXPECT_FALSE(s.death->is_dead);
  EXPECT_TRUE(s.walker->get<BoxCollider2D>()->enabled());
  // No running sequence means that no delayed removal was started.
  EXPECT_EQ(s.engine.sequences().running(), 0u);
}

TEST(EnemyStomp, WithoutAnAnimatorTheRestStillHappens) {
  EnemyScene s(false);
  s.death->onContact(s.contact({0, -2}));
  EXPECT_TRUE(s.death->is_dead);
  EXPECT_FALSE(s.walker->get<BoxCollider2D>()->enabled());
  s.frames(76);
  EXPECT_FALSE(s.root);
}

// The y component a marker writes, read back through the normalised rotation.
float facingY(const GameObject& o) { return o.transform().rotation().y; }

struct MarkerTest : ::testing::Test, EnemyScene {
  BoxCollider2D& tagged(const char* tag) {
    GameObject& o = engine.world().create(std::string("thing-") + tag);
    o.setTag(tag);
    return o.add<BoxCollider2D>();
  }
};

TEST_F(MarkerTest, AMarkerFlipsItsOwnEnemyForAnyAnimalEnemyAndFacesTheNewWay) {
  GameObject& m = engine.world().create("Marker");
  auto& marker = m.add<ChangeDirectionENemy>();
  marker.enemy = Ref<AnimalEnemyScript>(walk);
  marker.enemy_transform = ObjectRef(*walker);
  marker.onTriggerEnter(tagged("Player"));
  EXPECT_EQ(walk->speed, -0.5f) << "only \"AnimalEnemy\" turns it";
  BoxCollider2D& other = tagged(tags::kAnimalEnemy);  // another enemy's walker
  marker.onTriggerEnter(other);
  // The marker negates the speed and faces by the sign of the result: -0.5 becomes 0.5, greater
  // than 0, so the walker is turned.
  EXPECT_EQ(walk->speed, 0.5f);
  EXPECT_GT(facingY(*walker), 0.99f) << "y 180, normalised: about a half turn";
  marker.onTriggerEnter(other);
  EXPECT_EQ(walk->speed, -0.5f) << "two flips restore the speed";
  EXPECT_EQ(walker->transform().rotation(), Quat::identity());
  // Negating 0 gives -0, which compares equal to 0, so only signbit can show that the flip took
  // place.
  walk->speed = 0;
  marker.onTriggerEnter(other);
  EXPECT_TRUE(std::signbit(walk->speed)) << "-0";
  EXPECT_EQ(walker->transform().rotation(), Quat::identity()) << "-0 is not greater than 0";
}

// Walking towards +x the turtle has its spikes in, its box off and y 180; back (or standing) they
// are out, the box on and y 0.
TEST_F(MarkerTest, TheTurtlesMarkerSwitchesTheBoxTheFacingAndSpikesInByDirection) {
  // The harm child plays the turtle's shell here, so its box and rotation are the ones switched.
  GameObject& shell = *walker->child(0);
  GameObject& m = engine.world().create("Marker");
  auto& marker = m.add<ChangeDirectionEnemyTurtle>();
  marker.enemy = Ref<AnimalEnemyScript>(walk);
  marker.enemy_transform = ObjectRef(shell);
  marker.m_Animator = death->anim_;
  BoxCollider2D& other = tagged(tags::kAnimalEnemy);
  struct Case {
    float before;
    bool boxOn, spikesIn, turned;
  };
  // The first value is the speed before the flip: -0.5 becomes 0.5, while 0.5, 0 and -0 give
  // results not greater than 0. The rows share one scene, so the second also shows the box, spikes
  // and facing switching back.
  for (const Case c : {Case{-0.5f, false, true, true}, Case{0.5f, true, false, false},
                       Case{0, true, false, false}, Case{-0.0f, true, false, false}}) {
    walk->speed = c.before;
    marker.onTriggerEnter(other);
    EXPECT_EQ(shell.get<BoxCollider2D>()->enabled(), c.boxOn) << c.before;
    EXPECT_EQ(death->anim_->getBool(params::kSpikesIn), c.spikesIn) << c.before;
    EXPECT_EQ(facingY(shell) > 0.99f, c.turned) << c.before;
  }
  marker.onTriggerEnter(tagged("Coin"));
  EXPECT_EQ(walk->speed, 0.0f);
}

// Only the walker is destroyed. The walk script sits on the root and must get through three frames
// with its enemy gone.
TEST_F(EnemyTest, AWalkWhoseEnemyIsGoneDoesNothing) {
  engine.destroy(ObjectRef(*walker));
  frames(3);
  EXPECT_TRUE(root);
}

}  // namespace
}  // namespace sky
