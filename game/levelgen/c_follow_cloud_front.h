#pragma once
#include "engine/core/engine.h"
#include "game/levelgen/random_clouds.h"

namespace sky {

/// Keeps the cloud spawner's object (and so its trigger area) a fixed distance below the cloud
/// front. The wall segments that the recycling area stacks on top of their column then meet the
/// area whenever the column's top has climbed up to it: the clouds stay ahead of the view however
/// fast or slow the climb, and no faster than it needs.
class C_FollowCloudFront : public Behaviour {
  SKY_COMPONENT(C_FollowCloudFront)
 public:
  SKY_FIELD(Ref<randomClouds>, clouds);
  SKY_FIELD(float, below) = 0;

  void onPhysicsStep() override { follow(); }
  void onFrame() override { follow(); }

 private:
  void follow() {
    randomClouds* c = clouds.get();
    if (!c) return;
    const Vec3 to{0, c->cloudFront().y - below, 0};
    Transform& t = gameObject().transform();
    if (t.position() != to) t.setPosition(to);  // an unmoved area costs the physics nothing
  }
};

}  // namespace sky
