#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/component.h"

class b2Body;
class b2Fixture;

namespace sky {

class Rigidbody2D;
class PhysicsWorld;

/// A box in its object's space, before the object's scale.
struct LocalBox {
  Vec2 center;
  Vec2 halfSize{0.5f, 0.5f};
};

/// A box as Box2D holds it: in the frame of the body it joined (kept by the physics service).
struct BodyBox {
  Vec2 center;
  Vec2 halfSize;
  float angle = 0;
  bool operator==(const BodyBox&) const = default;
};

/// A shape that takes part in physics. It joins the body of the nearest object, itself or an
/// ancestor, that has a Rigidbody2D (as one more fixture). Else, until it is first moved, it sits on
/// a static body shared with other still colliders; moved, it gets a static body of its own.
/// Disabled, or on an inactive object, it touches and triggers nothing; enabled again it starts
/// afresh, so an overlap it is already in counts as a new entry.
/// Needs the Physics2D service on the engine; without it the collider does nothing.
class Collider2D : public Component {
 public:
  /// A trigger only reports entries; nothing collides with it.
  bool isTrigger() const { return trigger_; }
  /// Changing it mid-overlap starts the collider afresh (a new entry or contact).
  void setTrigger(bool trigger);

  /// A one-way collider lets bodies through from below and from the sides, and stops only those
  /// that come down onto its top.
  bool oneWay() const { return oneWay_; }
  /// Takes effect for contacts that begin from now on.
  void setOneWay(bool oneWay);

  /// A sides-only collider touches bodies only from the side: a contact whose normal is mostly
  /// vertical is off. Boxes stacked into a wall then never catch a body sliding down at a seam.
  bool sidesOnly() const { return sidesOnly_; }
  void setSidesOnly(bool sidesOnly) { sidesOnly_ = sidesOnly; }

  /// Centre of the shape in the object's space (before scale).
  Vec2 offset() const { return offset_; }
  /// Non-finite values are ignored.
  void setOffset(Vec2 offset);

  /// Friction against other solid colliders, 0.4 by default (two mix as the root of their product).
  float friction() const { return friction_; }
  /// Clamped to >= 0; non-finite values are ignored.
  void setFriction(float friction);

  /// The Rigidbody2D this collider joined, or nullptr when it has a static body (shared or its own).
  Rigidbody2D* attachedRigidbody() const { return attached_; }

  /// Joins the physics service of the engine, when it has one.
  void onAttached() override;
  /// Switched on or off with its object or its enabled flag.
  void onActiveChanged() override;
  /// Leaves the world, and every overlap it was in.
  void onDetached() override;

 protected:
  /// The shape in the object's space, offset included, before the object's scale.
  virtual LocalBox localBox() const = 0;
  /// Derived classes call this when their shape changed.
  void shapeChanged();

 private:
  friend class PhysicsWorld;

  bool trigger_ = false;
  bool oneWay_ = false;
  bool sidesOnly_ = false;
  Vec2 offset_;
  float friction_ = 0.4f;

  // Kept by the physics service.
  PhysicsWorld* physics_ = nullptr;
  uint32_t id_ = 0;    // order of trigger entries within a step
  uint32_t slot_ = 0;  // its pairs in TriggerPairs
  size_t index_ = 0;
  b2Fixture* fixture_ = nullptr;
  b2Body* ownBody_ = nullptr;
  Rigidbody2D* attached_ = nullptr;
  BodyBox box_;
  uint64_t boxChain_ = 0;  // chainBelow() when box_ was taken
  bool builtTrigger_ = false;
  Vec2 ownPosition_;
  float ownAngle_ = 0;
  bool dirty_ = false;
  bool moved_ = false;       // listed for the next overlap test
  bool shared_ = false;      // its fixture is on a shared static body, in world terms
  bool ownsBody_ = false;    // it was moved once it stood through a step: a body of its own from then on
  uint64_t sharedStep_ = 0;  // the step count when it took its place on the shared body
};

}  // namespace sky
