#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/rigidbody.h"

namespace sky {

class PhysicsWorld;

/// The 2D physics service: one Box2D world per scene (gravity (0, -9.81), 8 velocity and 3 position
/// iterations, no sleeping). Each physics step it moves bodies whose objects were moved by code,
/// steps Box2D, writes the bodies' positions back to their objects, tests the colliders that moved,
/// changed or came in against the triggers they overlap now (and moved triggers against everything),
/// then hands the contacts gathered during the step and the new trigger entries to the behaviours of
/// both objects (never from inside a Box2D callback). An idle trigger costs what a static collider
/// costs.
/// A body that ends a step with a non-finite speed or a non-finite or out-of-range place, or that
/// code puts out of range, goes back to its last sane place, at rest, with one warning per body.
/// Add it with `engine.addSystem(std::make_unique<Physics2D>())`.
class Physics2D : public System {
 public:
  static constexpr float kGravity = -9.81f;
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;
  /// Beyond this distance from the origin on either axis (metres) a body's place counts as broken.
  static constexpr float kMaxDistance = 1e6f;

  /// An empty world; components attached before the service was added join at the first step.
  Physics2D();
  ~Physics2D() override;

  /// Syncs moved objects, steps the world by `step` seconds, dispatches the step's events.
  void physicsStep(Engine& engine, float step) override;
  /// A fresh Box2D world for the new scene; bodies of objects kept across loads move into it.
  void sceneReset(Engine& engine) override;

  /// Outlines of every collider taking part: triggers green, one-way yellow, moving bodies orange,
  /// the rest white.
  void debugDraw(DebugDraw& draw) const;
  /// Bodies in the Box2D world (still colliders without a Rigidbody2D share a few; a moved one has
  /// its own).
  int bodyCount() const;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  /// The service components register with; nullptr when the engine has no Physics2D.
  static PhysicsWorld* of(Engine& engine);

  std::unique_ptr<PhysicsWorld> world_;
  bool adopted_ = false;  // components attached before the service was added
};

}  // namespace sky
