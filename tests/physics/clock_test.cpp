// The step reads no clock: Box2D's profile timers are ours, and they do nothing.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <chrono>

#include "tests/physics/physics_fixture.h"

namespace sky::test {
namespace {

TEST(PhysicsClock, Box2DProfileTimersReadNoClock) {
  b2Timer timer;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(3)) {
  }
  EXPECT_EQ(timer.GetMilliseconds(), 0.0f) << "the library's own timer is back: see physics_world.cpp";

  // The library's step calls them through the same symbols: its profile stays empty.
  b2World world(b2Vec2(0, -10));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape box;
  box.SetAsBox(0.5f, 0.5f);
  body->CreateFixture(&box, 1);
  def.type = b2_kinematicBody;
  def.linearVelocity.Set(1, 0);
  world.CreateBody(&def)->CreateFixture(&box, 1);
  for (int i = 0; i < 200; ++i) world.Step(0.02f, 8, 3);
  const b2Profile& p = world.GetProfile();
  EXPECT_EQ(p.step + p.collide + p.solve + p.solveInit + p.solveVelocity + p.solvePosition + p.broadphase +
                p.solveTOI,
            0.0f);

  Engine engine;  // and the engine's physics is what brings them in
  engine.addSystem(std::make_unique<Physics2D>());
  engine.frame(0.02);
}

}  // namespace
}  // namespace sky::test
