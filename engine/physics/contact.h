#pragma once
#include "engine/math/math.h"

namespace sky {

class Collider2D;
class Rigidbody2D;

/// A solid collision that began, as one of its two objects sees it. Handed to `onContact`; the
/// pointers are good for the handler call only.
struct Contact2D {
  /// This object's collider.
  Collider2D* self = nullptr;
  /// The collider it touched.
  Collider2D* other = nullptr;
  /// The body the other collider joined; nullptr when it has none (it sits on a static body).
  Rigidbody2D* otherBody = nullptr;
  /// Velocity of the other body minus velocity of this one, taken before the solver changed either
  /// (negative y when the other body falls onto this one).
  Vec2 relativeVelocity;
  /// Unit normal pointing from this collider towards the other one.
  Vec2 normal;
  /// A world point where the two touch.
  Vec2 point;
};

}  // namespace sky
