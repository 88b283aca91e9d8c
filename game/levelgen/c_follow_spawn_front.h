#pragma once
#include "engine/core/engine.h"
#include "game/levelgen/proceudal_platforms.h"

namespace sky {

/// Keeps the spawner's object (and so its trigger area) a fixed distance below the spawn front. The
/// side-wall segments that the recycling area moves up then meet the area only while the front is
/// not far enough ahead of the camera, so the level grows exactly as fast as the climb needs.
class C_FollowSpawnFront : public Behaviour {
  SKY_COMPONENT(C_FollowSpawnFront)
 public:
  SKY_FIELD(Ref<proceudal_platforms>, spawner);
  SKY_FIELD(float, below) = 6;

  void onPhysicsStep() override { follow(); }
  void onFrame() override { follow(); }

 private:
  void follow() {
    if (proceudal_platforms* s = spawner.get())
      gameObject().transform().setPosition({0, s->spawnFront().y - below, 0});
  }
};

}  // namespace sky
