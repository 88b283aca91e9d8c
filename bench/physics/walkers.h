#pragma once
// Walking enemies as the game has them, through the engine and with raw Box2D: each walker a
// kinematic box between two marker areas (still triggers) that turn it back when it meets them.
// Through the engine a walker moves by velocity on its body, or (as the game did before) by setting
// its object's position every frame; raw, its body has the velocity and the raw side tests the
// moved walkers against the markers itself (Box2D makes no contacts between bodies that are not
// dynamic). Both count the turns, so the two worlds can be checked to be the same.
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace sky::bench {

/// A raw Box2D body with one box fixture, as the raw sides of the benchmarks build their worlds.
inline b2Body* rawBox(b2World& world, b2BodyType type, Vec2 at, float hx, float hy, bool sensor,
                      float density = 0, float friction = 0.2f) {
  b2BodyDef def;
  def.type = type;
  def.position.Set(at.x, at.y);
  def.fixedRotation = true;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape shape;
  shape.SetAsBox(hx, hy);
  b2FixtureDef fixture;
  fixture.shape = &shape;
  fixture.density = density;
  fixture.friction = friction;
  fixture.isSensor = sensor;
  body->CreateFixture(&fixture);
  return body;
}

constexpr float kWalkStep = 0.02f;
constexpr float kWalkSpeed = 0.5f;
constexpr float kMarkerReach = 0.6f;  // from the walk's middle to a marker's centre

// Walker i walks in its own lane of a grid, a third of them the other way at the start.
inline Vec2 laneOf(int i) { return {3.0f * float(i % 40), 2.0f * float(i / 40)}; }
inline float startSpeed(int i) { return i % 3 ? kWalkSpeed : -kWalkSpeed; }

class Walk : public Behaviour {
  SKY_COMPONENT(Walk)

 public:
  Walk(float speed, bool byVelocity) : speed(speed), byVelocity_(byVelocity) {}
  float speed;
  void onStart() override { body_ = gameObject().get<Rigidbody2D>(); }
  void onPhysicsStep() override {
    if (!byVelocity_) return;
    if (body_->velocity().x != speed) body_->setVelocity({speed, 0});
  }
  void onFrame() override {
    if (byVelocity_) return;
    const Vec3 p = gameObject().transform().position();
    gameObject().transform().setPosition({p.x + speed * deltaTime(), p.y, 0});
  }

 private:
  bool byVelocity_;
  Rigidbody2D* body_ = nullptr;
};

class Turn : public Behaviour {
  SKY_COMPONENT(Turn)

 public:
  Turn(Walk& walk, long& turns) : walk_(walk), turns_(turns) {}
  void onTriggerEnter(Collider2D&) override {
    walk_.speed = -walk_.speed;
    ++turns_;
  }

 private:
  Walk& walk_;
  long& turns_;
};

struct EngineWalkers {
  Engine engine;
  long turns = 0;

  EngineWalkers(int count, bool byVelocity) {
    engine.log().setEcho(false);
    engine.addSystem(std::make_unique<Physics2D>());
    for (int i = 0; i < count; ++i) {
      const Vec2 at = laneOf(i);
      GameObject& w = engine.world().create("Walker");
      w.transform().setPosition({at.x, at.y, 0});
      w.add<Rigidbody2D>(BodyType::Kinematic);
      w.add<BoxCollider2D>(Vec2{0.5f, 0.5f});
      Walk& walk = w.add<Walk>(startSpeed(i), byVelocity);
      for (const float side : {-1.0f, 1.0f}) {
        GameObject& m = engine.world().create("Marker");
        m.transform().setPosition({at.x + side * kMarkerReach, at.y, 0});
        m.add<BoxCollider2D>(Vec2{0.2f, 0.5f}).setTrigger(true);
        m.add<Turn>(walk, turns);
      }
    }
  }
  void step() { engine.frame(kWalkStep); }
};

struct RawWalkers {
  b2World world{b2Vec2(0, -9.81f)};
  struct Walker {
    b2Body* body;
    float speed;
    const b2Fixture* inside = nullptr;  // the marker it overlapped after the last step
  };
  std::vector<Walker> walkers;
  std::vector<b2Fixture*> found;
  long turns = 0;

  struct Query : b2QueryCallback {
    std::vector<b2Fixture*>* out = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      if (f->IsSensor()) out->push_back(f);
      return true;
    }
  };

  b2Body* box(b2BodyType type, Vec2 at, float hx, float hy, bool sensor) {
    return rawBox(world, type, at, hx, hy, sensor);
  }

  explicit RawWalkers(int count) {
    world.SetAllowSleeping(false);
    for (int i = 0; i < count; ++i) {
      const Vec2 at = laneOf(i);
      walkers.push_back({box(b2_kinematicBody, at, 0.25f, 0.25f, false), startSpeed(i)});
      for (const float side : {-1.0f, 1.0f})
        box(b2_staticBody, {at.x + side * kMarkerReach, at.y}, 0.1f, 0.25f, true);
    }
  }

  void step() {
    for (Walker& w : walkers)
      if (w.body->GetLinearVelocity().x != w.speed) w.body->SetLinearVelocity({w.speed, 0});
    world.Step(kWalkStep, 8, 3);
    Query query;
    query.out = &found;
    for (Walker& w : walkers) {
      const b2Fixture* f = w.body->GetFixtureList();
      b2AABB bounds;
      f->GetShape()->ComputeAABB(&bounds, w.body->GetTransform(), 0);
      found.clear();
      world.QueryAABB(&query, bounds);
      const b2Fixture* now = nullptr;
      for (const b2Fixture* m : found)
        if (b2TestOverlap(f->GetShape(), 0, m->GetShape(), 0, w.body->GetTransform(),
                          m->GetBody()->GetTransform()))
          now = m;
      if (now && now != w.inside) {
        w.speed = -w.speed;
        ++turns;
      }
      w.inside = now;
    }
  }
};

}  // namespace sky::bench
