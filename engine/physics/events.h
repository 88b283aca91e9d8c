#pragma once
// Internal to engine/physics: what the step gathered for the behaviours.
#include <vector>

#include "engine/core/handle.h"
#include "engine/physics/collider.h"

namespace sky {

/// A trigger entry or a contact between colliders `a` and `b`, kept by handle so that a scene that
/// goes away in the middle of dispatch leaves nothing dangling.
struct PhysicsEvent {
  bool trigger = false;
  Ref<Collider2D> a;
  Ref<Collider2D> b;
  Vec2 velocityA;  // body velocities before the solver (contacts only)
  Vec2 velocityB;
  Vec2 normal;  // from a towards b
  Vec2 point;
};

using EventQueue = std::vector<PhysicsEvent>;

}  // namespace sky
