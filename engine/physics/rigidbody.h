#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"

class b2Body;

namespace sky {

class Collider2D;
class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };

/// A Box2D body on an object. Colliders on the object and on its descendants (down to the next
/// Rigidbody2D) join it. After each step the object's position takes the body's (z kept); setting
/// the object's position, or its parent's, moves the body there before the next step.
/// Disabled, or on an inactive object, the body is out of the world with its colliders.
class Rigidbody2D final : public Component {
  SKY_COMPONENT(Rigidbody2D)

 public:
  /// A dynamic body.
  Rigidbody2D() = default;
  explicit Rigidbody2D(BodyType type) : type_(type) {}

  /// Dynamic bodies fall and are pushed; kinematic ones move by their velocity only; static ones
  /// stay where their object is put.
  BodyType bodyType() const { return type_; }
  void setBodyType(BodyType type);

  /// Linear velocity in metres per second (what was set, until the body exists).
  Vec2 velocity() const;
  /// Non-finite values are ignored. A static body keeps a zero velocity.
  void setVelocity(Vec2 velocity);

  /// Multiplies gravity for this body; non-finite values are ignored.
  float gravityScale() const { return gravityScale_; }
  /// Non-finite values are ignored.
  void setGravityScale(float scale);

  /// On by default: the game's bodies never spin.
  bool fixedRotation() const { return fixedRotation_; }
  /// A body that may spin writes its turn back to the object's rotation (about z).
  void setFixedRotation(bool fixed);

  /// Continuous collision against other moving bodies too (Box2D always does it against static ones).
  bool bullet() const { return bullet_; }
  /// For small fast bodies that must not pass through other moving ones.
  void setBullet(bool bullet);

  /// Mass in kilograms whatever the colliders' sizes (1 by default); clamped to > 0.
  float mass() const { return mass_; }
  /// Non-finite values are ignored.
  void setMass(float mass);

  /// Where the body stood after the last physics step (where it was placed, before the first).
  Vec2 position() const { return current_; }
  /// Between the last two step positions, for drawing: alpha 0 is the step before, 1 the last one.
  /// z is the object's. Clamped to [0, 1].
  Vec3 interpolatedPosition(float alpha) const;

  /// Lists "bodyType", "velocity" ([x, y], read-only), "gravityScale" and "fixedRotation".
  void describe(Describer& d) override;

  /// Joins the physics service of the engine, when it has one; colliders below move onto this body.
  void onAttached() override;
  /// Takes the body out of the world, or back in, with its object or its enabled flag.
  void onActiveChanged() override;
  /// Leaves the world; colliders below find their next home before the next step.
  void onDetached() override;

 private:
  friend class PhysicsWorld;
  void changed();

  BodyType type_ = BodyType::Dynamic;
  Vec2 velocity_;
  float gravityScale_ = 1;
  bool fixedRotation_ = true;
  bool bullet_ = false;
  float mass_ = 1;

  // Kept by the physics service.
  PhysicsWorld* physics_ = nullptr;
  size_t index_ = 0;
  b2Body* body_ = nullptr;
  Vec2 posePosition_;
  float poseAngle_ = 0;
  Vec2 previous_;
  Vec2 current_;
  uint64_t stamp_ = 0;  // see Stamp in pose.h: how the object stood when last synced
  uint64_t lineage_ = 0;
  uint64_t form_ = 0;    // the stamp's form when formAngle_ was read
  float formAngle_ = 0;  // the planar angle of the object's rotation then
  bool dirty_ = false;
  bool warned_ = false;  // a broken state is logged once per body
  std::vector<Collider2D*> colliders_;
};

}  // namespace sky
