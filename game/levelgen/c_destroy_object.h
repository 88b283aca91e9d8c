#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Removes its object 8 seconds (of game time) after the object's first frame: it asks again every
/// frame, and a later request never postpones the first.
class C_DestroyObject : public Behaviour {
  SKY_COMPONENT(C_DestroyObject)
 public:
  void onFrame() override { destroy(gameObject(), kAfter); }

  static constexpr float kAfter = 8;
};

}  // namespace sky
