#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace sky::test {

/// Writes down every trigger entry and contact its object receives; hooks let a test act in them.
class Recorder : public Behaviour {
  SKY_COMPONENT(Recorder)

 public:
  struct Hit {
    std::string other;     // name of the other collider's object
    std::string otherTag;  // its tag
    Collider2D* self = nullptr;
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* otherBody = nullptr;
    Vec2 relativeVelocity;
    Vec2 normal;
  };

  void onTriggerEnter(Collider2D& other) override {
    entries.push_back(other.gameObject().name());
    if (onEnter) onEnter(other);
  }
  void onContact(const Contact2D& c) override {
    contacts.push_back({c.other->gameObject().name(), c.other->gameObject().tag(), c.self, c.other,
                        c.otherBody, c.relativeVelocity, c.normal});
    if (onHit) onHit(c);
  }

  std::vector<std::string> entries;
  std::vector<Hit> contacts;
  std::function<void(Collider2D&)> onEnter;
  std::function<void(const Contact2D&)> onHit;
};

/// Runs a hook every physics step, before the Box2D step.
class StepHook : public Behaviour {
  SKY_COMPONENT(StepHook)

 public:
  explicit StepHook(std::function<void()> fn) : fn_(std::move(fn)) {}
  void onPhysicsStep() override { fn_(); }

 private:
  std::function<void()> fn_;
};

/// An engine with the physics service and helpers to make boxes and step.
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() { engine.log().setEcho(false); }

  /// A box collider on a new object; with a body type it also gets a Rigidbody2D.
  GameObject& box(const std::string& name, Vec2 at, Vec2 size, std::optional<BodyType> body = {},
                  GameObject* parent = nullptr) {
    GameObject& o = engine.world().create(name, parent);
    o.transform().setPosition({at.x, at.y, 0});
    o.add<BoxCollider2D>(size);
    if (body) o.add<Rigidbody2D>(*body);
    return o;
  }
  GameObject& trigger(const std::string& name, Vec2 at, Vec2 size, std::optional<BodyType> body = {}) {
    GameObject& o = box(name, at, size, body);
    collider(o).setTrigger(true);
    return o;
  }
  static BoxCollider2D& collider(GameObject& o) { return *o.get<BoxCollider2D>(); }
  static Rigidbody2D& body(GameObject& o) { return *o.get<Rigidbody2D>(); }
  static Recorder& recorder(GameObject& o) {
    return o.get<Recorder>() ? *o.get<Recorder>() : o.add<Recorder>();
  }
  static Vec2 at(GameObject& o) { return o.transform().position().xy(); }

  /// Runs `n` frames of exactly one physics step each.
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.frame(Time::kFixedStep);
  }
  /// Steps until `done` holds or `limit` steps ran; the number of steps taken.
  int stepUntil(const std::function<bool()>& done, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      steps(1);
    }
    return limit;
  }

  Engine engine;
  Physics2D& physics = engine.addSystem(std::make_unique<Physics2D>());
};

}  // namespace sky::test
