#include "engine/physics/pose.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

namespace sky {

namespace {
// Below this Box2D's polygons degenerate; an object scaled to zero keeps a sliver.
constexpr float kMinHalfSize = 0.005f;

Vec2 rotate(Vec2 v, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

Vec3 scaled(Vec3 v, Vec3 s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }
}  // namespace

float planarAngle(Quat rotation) {
  if (rotation == Quat::identity()) return 0;  // the common case, exactly
  const Vec3 x = rotation.rotate({1, 0, 0});
  if (x.x * x.x + x.y * x.y > 1e-8f) return std::atan2(x.y, x.x);
  const Vec3 y = rotation.rotate({0, 1, 0});
  return std::atan2(-y.x, y.y);
}

Pose poseOf(const GameObject& object) {
  const Transform& t = object.transform();
  return {t.position().xy(), planarAngle(t.rotation())};
}

BodyBox bodyBoxOf(const GameObject& colliderObject, LocalBox box, const GameObject& bodyObject) {
  const Vec3 scale = colliderObject.transform().lossyScale();
  BodyBox out;
  out.halfSize = {std::max(std::fabs(scale.x) * box.halfSize.x, kMinHalfSize),
                  std::max(std::fabs(scale.y) * box.halfSize.y, kMinHalfSize)};
  const Quat bodyRotation = bodyObject.transform().rotation();
  if (&colliderObject == &bodyObject) {
    // The box lies square in its own body: only its centre moves with rotation and scale.
    const Vec3 c{box.center.x * scale.x, box.center.y * scale.y, 0};
    if (bodyRotation == Quat::identity()) {
      out.center = c.xy();
    } else {
      out.center = rotate(bodyRotation.rotate(c).xy(), -planarAngle(bodyRotation));
    }
    return out;
  }
  // Walk up to the body's object in local terms: the center in the body object's space.
  Vec3 center{box.center.x, box.center.y, 0};
  Quat relative;
  for (const GameObject* o = &colliderObject; o && o != &bodyObject; o = o->parent()) {
    const Transform& t = o->transform();
    center = t.localPosition() + t.localRotation().rotate(scaled(center, t.localScale()));
    relative = t.localRotation() * relative;
  }
  const float bodyAngle = planarAngle(bodyRotation);
  const Vec3 world = bodyRotation.rotate(scaled(center, bodyObject.transform().lossyScale()));
  out.center = rotate(world.xy(), -bodyAngle);
  out.angle = planarAngle((bodyRotation * relative).normalized()) - bodyAngle;
  return out;
}

BodyBox worldBoxOf(const GameObject& colliderObject, LocalBox box) {
  BodyBox out = bodyBoxOf(colliderObject, box, colliderObject);
  const Pose pose = poseOf(colliderObject);
  // As Box2D places a fixture on a body standing there, so an unturned box lands on the same bits.
  const b2Vec2 at = b2Mul(b2Transform(b2Vec2(pose.position.x, pose.position.y), b2Rot(pose.angle)),
                          b2Vec2(out.center.x, out.center.y));
  out.center = {at.x, at.y};
  out.angle += pose.angle;
  return out;
}

}  // namespace sky
