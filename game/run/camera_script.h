#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Keeps its object at the player's x and y, with z = −10.
class CameraScript : public Behaviour {
  SKY_COMPONENT(CameraScript)
 public:
  SKY_FIELD(ObjectRef, player);

  void onFrame() override {
    if (GameObject* p = player.get()) {
      const Vec3 at = p->transform().position();
      gameObject().transform().setPosition({at.x, at.y, -10});
    }
  }
};

}  // namespace sky
