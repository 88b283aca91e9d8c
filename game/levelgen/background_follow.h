#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Lets a background object trail the player smoothly: each frame it moves part of the way towards
/// the player (plus an offset) and back to z = 20, its x held between two limits.
class Backgorund_follow_cam : public Behaviour {
  SKY_COMPONENT(Backgorund_follow_cam)
 public:
  // All set on the scene.
  SKY_FIELD(ObjectRef, player);       // what is followed
  SKY_FIELD(float, time_offset) = 0;  // the follow rate, per second
  SKY_FIELD(Vec2, position_offset);   // added to the followed position
  SKY_FIELD(float, left_limit) = 0;   // the range of x
  SKY_FIELD(float, right_limit) = 0;
  SKY_FIELD(float, bottom_limit) = 0;  // drawn in the debug lines only
  SKY_FIELD(float, top_limit) = 0;

  void onFrame() override;
  void onDebugDraw(DebugDraw& draw) override;

  static constexpr float kDepth = 20;
};

}  // namespace sky
