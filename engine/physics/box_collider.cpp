/*
 * Keeps the full size of a box, hands it on as half extents, and lets a describer read or change
 * the collider's settings.
 */
#include "engine/physics/box_collider.h"

#include <cmath>

namespace sky {

void BoxCollider2D::setSize(Vec2 size) {
  if (!std::isfinite(size.x) || !std::isfinite(size.y)) return;
  const Vec2 positive{std::fabs(size.x), std::fabs(size.y)};
  // Compared after the sign is dropped, so {-1, 1} on a 1 x 1 box changes nothing.
  if (positive == size_) return;
  size_ = positive;
  shapeChanged();
}

LocalBox BoxCollider2D::localBox() const { return {offset(), size_ * 0.5f}; }

void BoxCollider2D::describe(Describer& d) {
  bool on = enabled();
  d.field("enabled", on);
  setEnabled(on);
  bool trigger = isTrigger();
  d.field("trigger", trigger);
  setTrigger(trigger);
  bool oneWayOn = oneWay();
  d.field("oneWay", oneWayOn);
  setOneWay(oneWayOn);
  Vec3 size{size_.x, size_.y, 0};
  d.field("size", size);
  // Written values pass through the setter's checks; z is ignored.
  setSize(size.xy());
  Vec3 shift{offset().x, offset().y, 0};
  d.field("offset", shift);
  setOffset(shift.xy());
}

}  // namespace sky
