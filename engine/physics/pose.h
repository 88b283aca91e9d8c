#pragma once
// Internal to engine/physics: how object transforms map onto Box2D bodies and boxes.
#include <cstdint>

#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace sky {

/// A body's place as Box2D holds it.
struct Pose {
  Vec2 position;
  float angle = 0;
  bool operator==(const Pose&) const = default;
};

/// Angle in radians of the rotation's x axis seen in the xy plane (its y axis when the x axis is
/// edge-on); a half turn about the vertical axis reads as pi.
float planarAngle(Quat rotation);

/// The body pose of an object: world position in the plane and planar angle.
Pose poseOf(const GameObject& object);

/// Where an object stands in the hierarchy, cheaply: `moves` changes whenever its transform or an
/// ancestor's is written, `form` whenever a rotation or a scale among them is, `lineage` whenever
/// its chain of parents changes. Equal stamps mean the object has not moved; equal forms, that it
/// has at most shifted.
struct Stamp {
  uint64_t moves = 0;
  uint64_t form = 0;
  uint64_t lineage = 0;
  bool operator==(const Stamp&) const = default;
};

inline Stamp stampOf(const GameObject& object) {
  Stamp s{object.transform().version(), object.transform().formVersion(), 0};
  for (const GameObject* p = object.parent(); p; p = p->parent()) {
    s.moves = (s.moves ^ p->transform().version()) * 0x9E3779B97F4A7C15ull + 1;
    s.form = (s.form ^ p->transform().formVersion()) * 0x9E3779B97F4A7C15ull + 1;
    s.lineage = (s.lineage ^ uint64_t(reinterpret_cast<uintptr_t>(p))) * 0xBF58476D1CE4E5B9ull + 1;
  }
  return s;
}

/// Whether the object stands as `known` has it. Every write of a rotation or a scale is a write, so
/// the moves and the lineage tell; an object of the scene's root, the still platforms, costs one look.
inline bool unmoved(const GameObject& object, const Stamp& known) {
  if (!object.parent()) return object.transform().version() == known.moves && known.lineage == 0;
  const Stamp now = stampOf(object);
  return now.moves == known.moves && now.lineage == known.lineage;
}

/// The writes to the objects from `object` up to `bodyObject` (an ancestor, itself not counted):
/// while it holds and nothing on the way to the root turned or scaled, a box in that body's frame
/// stands as it was.
inline uint64_t chainBelow(const GameObject& object, const GameObject& bodyObject) {
  uint64_t h = 0;
  for (const GameObject* o = &object; o && o != &bodyObject; o = o->parent())
    h = (h ^ o->transform().version()) * 0x9E3779B97F4A7C15ull + 1;
  return h;
}

/// The collider's box in the frame of the body of `bodyObject` (its own object or an ancestor).
/// Built from local transforms only, so a body that moves never makes the box jitter.
BodyBox bodyBoxOf(const GameObject& colliderObject, LocalBox box, const GameObject& bodyObject);
/// The collider's box in world terms (for a body at the origin, unturned).
BodyBox worldBoxOf(const GameObject& colliderObject, LocalBox box);

}  // namespace sky
