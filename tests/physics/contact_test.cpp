#include <cmath>
#include <optional>

#include "tests/physics/physics_fixture.h"

namespace sky::test {
namespace {

constexpr float kG = 9.81f;

// ---- a box falling onto a platform ----

struct FallCase {
  const char* name;
  std::optional<BodyType> platform;  // nullopt: a collider with no Rigidbody2D
  float drop;                        // gap between the box's bottom and the platform's top
};

class PhysicsFall : public PhysicsTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(PhysicsFall, OneContactEachSideWithThePreImpactVelocity) {
  const FallCase& c = GetParam();
  GameObject& platform = box("Platform", {0, 0}, {4, 0.5f}, c.platform);
  if (c.platform) body(platform).setGravityScale(0);
  GameObject& faller = box("Faller", {0.3f, 0.25f + c.drop + 0.25f}, {0.5f, 0.5f}, BodyType::Dynamic);
  Recorder& below = recorder(platform);
  Recorder& above = recorder(faller);

  steps(150);

  ASSERT_EQ(below.contacts.size(), 1u);
  ASSERT_EQ(above.contacts.size(), 1u);
  const Recorder::Hit& seenByPlatform = below.contacts[0];
  const Recorder::Hit& seenByFaller = above.contacts[0];
  EXPECT_EQ(seenByPlatform.other, "Faller");
  EXPECT_EQ(seenByFaller.other, "Platform");
  EXPECT_EQ(seenByPlatform.self, &collider(platform));
  EXPECT_EQ(seenByPlatform.otherBody, &body(faller));
  EXPECT_EQ(seenByFaller.otherBody, c.platform ? &body(platform) : nullptr);

  // Free fall over `drop` metres, give or take one step of gravity (the impact falls inside a step).
  const float impact = std::sqrt(2 * kG * c.drop);
  EXPECT_NEAR(seenByPlatform.relativeVelocity.y, -impact, kG * 0.02f + 0.05f);
  EXPECT_NEAR(seenByPlatform.relativeVelocity.x, 0, 1e-5f);
  EXPECT_EQ(seenByFaller.relativeVelocity.y, -seenByPlatform.relativeVelocity.y);
  EXPECT_GT(seenByPlatform.normal.y, 0.99f);  // from the platform towards the faller
  EXPECT_LT(seenByFaller.normal.y, -0.99f);

  // It rests on the top: no second contact while resting, and no sinking in.
  EXPECT_NEAR(at(faller).y, 0.5f, 0.02f);
  EXPECT_NEAR(body(faller).velocity().y, 0, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Platforms, PhysicsFall,
                         ::testing::Values(FallCase{"ColliderOnly_Short", std::nullopt, 0.3f},
                                           FallCase{"ColliderOnly_High", std::nullopt, 6.0f},
                                           FallCase{"StaticBody", BodyType::Static, 2.0f},
                                           FallCase{"KinematicBody", BodyType::Kinematic, 2.0f},
                                           FallCase{"StaticBody_FromVeryHigh", BodyType::Static, 40.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a collider on a child joins its parent's body ----

class PhysicsChildCollider : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PhysicsChildCollider, JoinsTheParentBodyAndReportsItsOwnObject) {
  const bool bodyFirst = GetParam();
  GameObject& platform = box("Platform", {0, 0}, {4, 0.5f});
  GameObject& player = engine.world().create("Player");
  player.setTag("Player");
  player.transform().setPosition({0, 3, 0});
  if (bodyFirst) player.add<Rigidbody2D>();
  GameObject& feet = engine.world().create("Feet", &player);
  feet.setTag("Feet");
  feet.transform().setLocalPosition({0, -0.5f, 0});
  feet.add<BoxCollider2D>(Vec2{0.4f, 0.2f});
  if (!bodyFirst) player.add<Rigidbody2D>();
  Recorder& onPlayer = recorder(player);
  Recorder& onFeet = recorder(feet);
  Recorder& onPlatform = recorder(platform);

  EXPECT_EQ(collider(feet).attachedRigidbody(), &body(player));
  EXPECT_EQ(physics.bodyCount(), 2);  // the player's body and the platform's own

  steps(150);

  ASSERT_EQ(onPlatform.contacts.size(), 1u);
  EXPECT_EQ(onPlatform.contacts[0].otherTag, "Feet");
  EXPECT_EQ(onPlatform.contacts[0].otherCollider, &collider(feet));
  EXPECT_EQ(onPlatform.contacts[0].otherBody, &body(player));
  ASSERT_EQ(onFeet.contacts.size(), 1u);
  EXPECT_EQ(onFeet.contacts[0].self, &collider(feet));
  EXPECT_TRUE(onPlayer.contacts.empty());
  // The parent came to rest where its child's box meets the top.
  EXPECT_NEAR(at(player).y, 0.25f + 0.1f + 0.5f, 0.02f);
  EXPECT_NEAR(at(feet).y, 0.25f + 0.1f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Order, PhysicsChildCollider, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BodyFirst" : "ColliderFirst"; });

// ---- handlers that change the scene ----

class PhysicsHandler : public PhysicsTest {
 protected:
  PhysicsHandler() {
    platform = &box("Platform", {0, 0}, {4, 0.5f});
    faller = &box("Faller", {0, 2}, {0.5f, 0.5f}, BodyType::Dynamic);
  }
  GameObject& spawn(const std::string& name, Vec2 where) {
    return box(name, where, {0.5f, 0.5f}, BodyType::Dynamic);
  }
  GameObject* platform = nullptr;
  GameObject* faller = nullptr;
};

TEST_F(PhysicsHandler, DestroyingItselfInItsContactHandler) {
  const ObjectRef fallerRef(*faller);
  Recorder& onPlatform = recorder(*platform);
  recorder(*faller).onHit = [&](const Contact2D& c) { engine.destroy(c.self->gameObject().ref()); };

  steps(100);

  EXPECT_FALSE(fallerRef);
  EXPECT_EQ(onPlatform.contacts.size(), 1u);  // the other side still heard of it
  EXPECT_EQ(physics.bodyCount(), 1);
}

TEST_F(PhysicsHandler, BothSidesDestroyEachOther) {
  const ObjectRef a(*platform), b(*faller);
  recorder(*platform).onHit = [&](const Contact2D& c) { engine.destroy(c.other->gameObject().ref()); };
  recorder(*faller).onHit = [&](const Contact2D& c) { engine.destroy(c.other->gameObject().ref()); };

  steps(100);

  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(physics.bodyCount(), 0);
}

TEST_F(PhysicsHandler, CreatingABodyInAContactHandler) {
  ObjectRef made;
  recorder(*platform).onHit = [&](const Contact2D&) {
    if (!made) made = spawn("Spawned", {1.5f, 3});
  };
  Recorder& onFaller = recorder(*faller);

  steps(60);
  ASSERT_TRUE(made);
  ASSERT_EQ(onFaller.contacts.size(), 1u);
  Recorder& onSpawned = recorder(*made.get());

  steps(100);
  // The new body takes part at once: it fell and landed on the same platform.
  ASSERT_EQ(onSpawned.contacts.size(), 1u);
  EXPECT_EQ(onSpawned.contacts[0].other, "Platform");
  EXPECT_NEAR(at(*made.get()).y, 0.5f, 0.02f);
}

TEST_F(PhysicsHandler, DestroyAndReplaceInATriggerHandler) {
  // A coin: the faller passes through it, the coin goes and a new one appears further down.
  GameObject& coin = trigger("Coin", {0, 1.2f}, {0.3f, 0.3f});
  const ObjectRef coinRef(coin);
  ObjectRef next;
  recorder(coin).onEnter = [&](Collider2D& other) {
    engine.destroy(coinRef);
    GameObject& made = trigger("Coin2", {0, 0.6f}, {0.3f, 0.3f});
    recorder(made);
    next = made;
    EXPECT_EQ(other.gameObject().name(), "Faller");
  };
  Recorder& onFaller = recorder(*faller);

  steps(100);

  EXPECT_FALSE(coinRef);
  ASSERT_TRUE(next);
  EXPECT_EQ(onFaller.entries, (std::vector<std::string>{"Coin", "Coin2"}));
  EXPECT_EQ(recorder(*next.get()).entries, std::vector<std::string>{"Faller"});
}

}  // namespace
}  // namespace sky::test
