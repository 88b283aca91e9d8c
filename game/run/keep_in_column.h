#pragma once
#include "engine/core/engine.h"

namespace sky {

/// On the player, after `Player`: while the body's own box collider is off (a rocket), nothing else
/// holds it between the walls, so each physics step its sideways velocity is cut to what keeps the
/// object's x within [left, right]. With the collider on, the walls hold it.
class C_KeepInColumn : public Behaviour {
  SKY_COMPONENT(C_KeepInColumn)
 public:
  SKY_FIELD(float, left) = -2.88f;  // object x limits: the walls' inner faces less the body's half width
  SKY_FIELD(float, right) = 2.88f;

  void onPhysicsStep() override;
};

}  // namespace sky
