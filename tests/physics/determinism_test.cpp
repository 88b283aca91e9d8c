/*
 * Checks that a physics run repeats bit for bit. runHash starts a fresh engine, lets buildRun fill
 * the world, runs a thousand fixed steps and folds body states and trigger counts into one number,
 * which the test compares between runs. Scripted motion must therefore depend on nothing but the
 * step count, the loop index and the steering value.
 */
#include <bit>
#include <cmath>
#include <cstdint>

#include "tests/physics/physics_fixture.h"

namespace sky::test {
namespace {

class Spring : public Behaviour {
  SKY_COMPONENT(Spring)

 public:
  void onContact(const Contact2D& c) override {
    // Bounces a body that comes down or level, and keeps its x speed so that the bounce leaves the
    // steering alone.
    if (c.relativeVelocity.y <= 0 && c.otherBody) c.otherBody->setVelocity({c.otherBody->velocity().x, 10});
  }
};

// A small run of the game: a player bouncing up one-way platforms with a steering input, crates
// knocking into each other, and areas moved by code every step.
void buildRun(Engine& engine, float steering) {
  World& world = engine.world();
  for (int i = 0; i < 20; ++i) {
    GameObject& p = world.create("Platform");
    p.transform().setPosition({1.5f * std::sin(float(i)), 1.5f * float(i), 0});
    p.add<BoxCollider2D>(Vec2{1.2f, 0.3f}).setOneWay(true);
    p.add<Spring>();
  }
  GameObject& player = world.create("Player");
  player.transform().setPosition({0, 1, 0});
  player.add<BoxCollider2D>(Vec2{0.5f, 0.5f});
  Rigidbody2D& rb = player.add<Rigidbody2D>();
  player.add<StepHook>([&engine, &rb, steering] {
    const float t = float(engine.time().stepCount) * 0.05f;
    rb.setVelocity({3 * std::sin(t + steering), rb.velocity().y});
  });
  for (int i = 0; i < 4; ++i) {
    GameObject& crate = world.create("Crate");
    crate.transform().setPosition({0.3f * float(i), 6 + 0.7f * float(i), 0});
    crate.add<BoxCollider2D>(Vec2{0.6f, 0.6f});
    // Crates 0 and 2 have fixed rotation while 1 and 3 may turn, so the run covers both kinds.
    crate.add<Rigidbody2D>().setFixedRotation(i % 2 == 0);
  }
  for (int i = 0; i < 5; ++i) {
    GameObject& area = world.create("Area");
    area.add<BoxCollider2D>(Vec2{1, 1}).setTrigger(true);
    area.add<Recorder>();
    area.add<StepHook>([&engine, &area, i] {
      // Adding i starts the areas at different phases; their centre heights are 0, 4.5, 9, 13.5
      // and 18.
      const float t = float(engine.time().stepCount) * 0.03f + float(i);
      area.transform().setPosition({2 * std::sin(t), 1.5f * float(i * 3) + std::cos(t), 0});
    });
  }
}

uint64_t runHash(float steering) {
  Engine engine;
  engine.log().setEcho(false);
  engine.addSystem(std::make_unique<Physics2D>());
  buildRun(engine, steering);
  for (int i = 0; i < 1000; ++i) engine.frame(Time::kFixedStep);
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](float f) {
    // Takes the raw bits, not a rounded value, so a difference in the last bit still counts.
    hash ^= std::bit_cast<uint32_t>(f);
    hash *= 1099511628211ull;
  };
  engine.world().forEach([&](GameObject& o) {
    if (Rigidbody2D* rb = o.get<Rigidbody2D>()) {
      mix(rb->position().x);
      mix(rb->position().y);
      mix(rb->velocity().x);
      mix(rb->velocity().y);
    }
    if (Recorder* r = o.get<Recorder>()) mix(float(r->entries.size()));
  });
  return hash;
}

TEST(PhysicsDeterminism, SameSceneSameInputsSameBitsAfterAThousandSteps) {
  const uint64_t first = runHash(0);
  EXPECT_EQ(runHash(0), first);
  EXPECT_NE(runHash(0.1f), first);  // the hash does see the bodies
}

}  // namespace
}  // namespace sky::test
