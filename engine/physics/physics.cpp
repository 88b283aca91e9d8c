/*
 * Forwards engine steps, scene resets and debug drawing to the one PhysicsWorld it owns, which
 * does the simulating.
 */
#include "engine/physics/physics.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"

namespace sky {

Physics2D::Physics2D() : world_(std::make_unique<PhysicsWorld>()) {}

Physics2D::~Physics2D() = default;

void Physics2D::physicsStep(Engine& engine, float step) {
  if (!adopted_) {
    world_->adopt(engine);
    adopted_ = true;
  }
  // A zero, negative, NaN or infinite step still adopts components above, but simulates and
  // dispatches nothing.
  if (!std::isfinite(step) || step <= 0) return;
  world_->step(step);
  world_->dispatch();
}

void Physics2D::sceneReset(Engine& /*engine*/) { world_->reset(); }

void Physics2D::debugDraw(DebugDraw& draw) const { world_->debugDraw(draw); }

int Physics2D::bodyCount() const { return world_->bodyCount(); }

PhysicsWorld* Physics2D::of(Engine& engine) {
  Physics2D* physics = engine.system<Physics2D>();
  // The service keeps ownership; callers only borrow the world.
  return physics ? physics->world_.get() : nullptr;
}

}  // namespace sky
