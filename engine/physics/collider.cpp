/*
 * Tells the physics world when a collider joins, leaves or changes. Setters that affect the shape
 * store the value first and then ask for a refresh, which is skipped while physics_ is null.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

namespace sky {

void Collider2D::onAttached() {
  if (PhysicsWorld* world = Physics2D::of(engine())) world->add(*this);
}

void Collider2D::onActiveChanged() { shapeChanged(); }

void Collider2D::onDetached() {
  if (physics_) physics_->remove(*this);
}

void Collider2D::shapeChanged() {
  if (physics_) physics_->refresh(*this);
}

void Collider2D::setTrigger(bool trigger) {
  if (trigger == trigger_) return;
  // Stored before the refresh, which is handed only the collider itself.
  trigger_ = trigger;
  shapeChanged();
}

void Collider2D::setOneWay(bool oneWay) { oneWay_ = oneWay; }  // read by the contact listener

void Collider2D::setOffset(Vec2 offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || offset == offset_) return;
  offset_ = offset;
  shapeChanged();
}

void Collider2D::setFriction(float friction) {
  if (!std::isfinite(friction)) return;
  // Negative friction becomes 0: -0.5 is stored as 0.
  friction_ = std::max(friction, 0.0f);
  shapeChanged();
}

}  // namespace sky
