/*
 * Keeps a rigid body's settings on the component and passes changes to the physics world, which
 * keeps the Box2D body in line. Most setters store the value and then ask the world for a refresh,
 * so they also work before a body exists. Velocity skips the refresh and goes straight to the
 * body.
 */
#include "engine/physics/rigidbody.h"

#include <box2d/box2d.h>
#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

namespace sky {

namespace {
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

const char* nameOf(BodyType type) {
  switch (type) {
    case BodyType::Kinematic:
      return "Kinematic";
    case BodyType::Static:
      return "Static";
    case BodyType::Dynamic:
      break;
  }
  return "Dynamic";
}
}  // namespace

void Rigidbody2D::onAttached() {
  // With no physics service the component stays unregistered until PhysicsWorld::adopt picks it
  // up.
  if (PhysicsWorld* world = Physics2D::of(engine())) world->add(*this);
}

void Rigidbody2D::onActiveChanged() { changed(); }

void Rigidbody2D::onDetached() {
  if (physics_) physics_->remove(*this);
}

void Rigidbody2D::changed() {
  if (physics_) physics_->refresh(*this);
}

void Rigidbody2D::setBodyType(BodyType type) {
  if (type == type_) return;
  type_ = type;
  changed();
}

Vec2 Rigidbody2D::velocity() const {
  if (!body_) return velocity_;
  const b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::setVelocity(Vec2 velocity) {
  if (!finite(velocity)) return;
  velocity_ = velocity;
  if (body_) body_->SetLinearVelocity({velocity.x, velocity.y});
}

void Rigidbody2D::setGravityScale(float scale) {
  // The equality test lets describe write its value back without causing a refresh each time.
  if (!std::isfinite(scale) || scale == gravityScale_) return;
  gravityScale_ = scale;
  changed();
}

void Rigidbody2D::setFixedRotation(bool fixed) {
  if (fixed == fixedRotation_) return;
  fixedRotation_ = fixed;
  changed();
}

void Rigidbody2D::setBullet(bool bullet) {
  if (bullet == bullet_) return;
  bullet_ = bullet;
  changed();
}

void Rigidbody2D::setMass(float mass) {
  if (!std::isfinite(mass)) return;
  // A mass of 0 or -3 becomes 0.0001.
  mass_ = std::max(mass, 1e-4f);
  changed();
}

Vec3 Rigidbody2D::interpolatedPosition(float alpha) const {
  const Vec3 now = gameObject().transform().position();
  // Moved by code since the last step: the body will follow, so draw the object where it is.
  if (!physics_ || !body_ || stampOf(gameObject()).moves != stamp_) return now;
  // A non-finite alpha becomes 1, the last step, because clamp would let NaN through. With
  // previous x 2, current x 4 and alpha 0.25 the result is x 2.5.
  alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
  const Vec2 p = previous_ + (current_ - previous_) * alpha;
  return {p.x, p.y, now.z};
}

void Rigidbody2D::describe(Describer& d) {
  d.value("bodyType", FieldValue::of(nameOf(type_)));
  const Vec2 v = velocity();
  d.value("velocity", FieldValue::listOf({FieldValue::of(v.x), FieldValue::of(v.y)}));
  float gravity = gravityScale_;
  d.field("gravityScale", gravity);
  // Goes through the setter so that a changed value is checked and reaches the body.
  setGravityScale(gravity);
  bool fixed = fixedRotation_;
  d.field("fixedRotation", fixed);
  setFixedRotation(fixed);
}

}  // namespace sky
