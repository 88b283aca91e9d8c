#include <cmath>
#include <optional>

#include "tests/physics/physics_fixture.h"

namespace sky::test {
namespace {

// A one-way platform at y = 0, 0.4 thick (top at 0.2), and a 0.5 box (feet 0.25 below its centre).
constexpr float kTop = 0.2f;
constexpr float kRestY = kTop + 0.25f;

enum class Outcome { Through, RestsOnTop, FallsBelow };

struct OneWayCase {
  const char* name;
  Vec2 start;
  Vec2 velocity;
  float gravityScale;
  std::optional<float> turnDownAt;  // when the centre rises past this, send it down with gravity
  int contacts;
  Outcome outcome;
};

class PhysicsOneWay : public PhysicsTest, public ::testing::WithParamInterface<OneWayCase> {};

TEST_P(PhysicsOneWay, PassesFromBelowAndLandsFromAbove) {
  const OneWayCase& c = GetParam();
  GameObject& platform = box("Platform", {0, 0}, {3, 0.4f});
  collider(platform).setOneWay(true);
  GameObject& jumper = box("Jumper", c.start, {0.5f, 0.5f}, BodyType::Dynamic);
  Rigidbody2D& rb = body(jumper);
  rb.setVelocity(c.velocity);
  rb.setGravityScale(c.gravityScale);
  bool turned = false;
  jumper.add<StepHook>([&] {
    if (c.turnDownAt && !turned && at(jumper).y >= *c.turnDownAt) {
      turned = true;
      rb.setVelocity({0, -1});
      rb.setGravityScale(1);
    }
  });
  Recorder& onPlatform = recorder(platform);
  Recorder& onJumper = recorder(jumper);

  steps(250);

  EXPECT_EQ(onPlatform.contacts.size(), size_t(c.contacts));
  EXPECT_EQ(onJumper.contacts.size(), size_t(c.contacts));
  if (c.turnDownAt) {
    EXPECT_TRUE(turned);
  }
  switch (c.outcome) {
    case Outcome::Through:
      // Untouched: the very speed it started with.
      EXPECT_EQ(rb.velocity(), c.velocity);
      break;
    case Outcome::RestsOnTop:
      EXPECT_NEAR(at(jumper).y, kRestY, 0.02f);
      ASSERT_FALSE(onPlatform.contacts.empty());
      EXPECT_LT(onPlatform.contacts[0].relativeVelocity.y, 0);  // it came down onto the platform
      break;
    case Outcome::FallsBelow:
      EXPECT_LT(at(jumper).y, -5);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsOneWay,
    ::testing::Values(
        OneWayCase{"RisesStraightThrough", {0, -1}, {0, 5}, 0, {}, 0, Outcome::Through},
        OneWayCase{"CrossesFromTheSide", {-3, 0}, {3, 0}, 0, {}, 0, Outcome::Through},
        OneWayCase{"FallsOntoTheTop", {0, 2}, {0, 0}, 1, {}, 1, Outcome::RestsOnTop},
        OneWayCase{"RisesThroughThenLands", {0, -1}, {0, 8}, 1, {}, 1, Outcome::RestsOnTop},
        OneWayCase{"JumpsUpFromTheSideThenLands", {-1.6f, 0}, {1, 6}, 1, {}, 1, Outcome::RestsOnTop},
        OneWayCase{"PeaksInsideFallsBack", {0, -0.6f}, {0, 3.4f}, 1, {}, 0, Outcome::FallsBelow},
        // Began to overlap while rising, feet came just above the top while still touching: lands.
        OneWayCase{"ComesAboveTopWhileTouching",
                   {0, -0.2f},
                   {0, 0.25f},
                   0,
                   kRestY + 0.005f,
                   1,
                   Outcome::RestsOnTop}),
    [](const auto& info) { return std::string(info.param.name); });

using PhysicsOneWayRise = PhysicsTest;

TEST_F(PhysicsOneWayRise, KeepsTheSpeedItWouldHaveInTheAir) {
  // Two identical jumps, one through a one-way platform: they rise the same, bit for bit.
  GameObject& platform = box("Platform", {0, 1}, {3, 0.4f});
  collider(platform).setOneWay(true);
  GameObject& through = box("Through", {0, 0}, {0.5f, 0.5f}, BodyType::Dynamic);
  GameObject& free = box("Free", {10, 0}, {0.5f, 0.5f}, BodyType::Dynamic);
  body(through).setVelocity({0, 9});
  body(free).setVelocity({0, 9});
  for (int i = 0; i < 40; ++i) {
    steps(1);
    ASSERT_EQ(body(through).velocity(), body(free).velocity()) << "step " << i;
    ASSERT_EQ(at(through).y, at(free).y) << "step " << i;
  }
}

}  // namespace
}  // namespace sky::test
