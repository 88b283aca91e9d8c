#pragma once
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/common/tags.h"
#include "game/run/death_zones.h"

namespace sky {

/// On a pickup: from the moment the player's hit area takes it, the recycling area spares it, so
/// its timed sequences can end the power and remove it. Untaken, it recycles like anything else.
class C_SpareWhenTaken : public Behaviour {
  SKY_COMPONENT(C_SpareWhenTaken)
 public:
  void onTriggerEnter(Collider2D& other) override {
    if (!other.gameObject().compareTag(tags::kDeathPlayerZone)) return;
    GameObject& o = gameObject();
    C_SpareFromRecycling* spare = o.get<C_SpareFromRecycling>();
    if (!spare) spare = &o.add<C_SpareFromRecycling>();
    spare->setEnabled(true);
  }
};

}  // namespace sky
