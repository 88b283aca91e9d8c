#include "tests/physics/physics_fixture.h"

namespace sky::test {
namespace {

// A wall that stops bodies from the side and gives no footing on top.
using PhysicsSidesOnly = PhysicsTest;

TEST_F(PhysicsSidesOnly, StillStopsWhatComesFromTheSide) {
  GameObject& wall = box("Wall", {0, 0}, {0.5f, 4});
  collider(wall).setSidesOnly(true);
  GameObject& mover = box("Mover", {2, 0}, {0.5f, 0.5f}, BodyType::Dynamic);
  body(mover).setGravityScale(0);
  body(mover).setVelocity({-5, 0});
  Recorder& hits = recorder(wall);
  steps(60);
  EXPECT_EQ(hits.contacts.size(), 1u);
  EXPECT_GT(at(mover).x, 0.5f - 0.01f);
}

TEST_F(PhysicsSidesOnly, LetsThroughWhatComesDownOntoItsTop) {
  GameObject& wall = box("Wall", {0, 0}, {2, 1});
  collider(wall).setSidesOnly(true);
  GameObject& faller = box("Faller", {0, 2}, {0.5f, 0.5f}, BodyType::Dynamic);
  steps(120);
  EXPECT_LT(at(faller).y, -1.0f);
}

}  // namespace
}  // namespace sky::test
