#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Scrolls its object towards -x for ever: from its start x + offset_ down to its start x, then
/// back by offset_. The place depends on the game time alone, so the same time gives the same place.
class S_B_Parallax : public Behaviour {
  SKY_COMPONENT(S_B_Parallax)
 public:
  // Set on the scene.
  SKY_FIELD(float, MoveSpeed) = 1;  // world units per second of game time
  SKY_FIELD(float, offset_) = 0;    // the scroll length after which the place wraps

 private:
  SKY_FIELD(Vec2, startpos_);           // the object's (x, y) on start
  SKY_FIELD(float, newpositionx_) = 0;  // the scroll offset, in [0, offset_)

 public:
  void onStart() override;
  void onPhysicsStep() override;

  float scrollOffset() const { return newpositionx_; }

  /// v - floor(v / length) * length: a value in [0, length); 0 when length is not positive.
  static float repeat(double v, double length);
};

}  // namespace sky
