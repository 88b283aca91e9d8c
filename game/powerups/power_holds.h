#pragma once
#include "engine/core/engine.h"
#include "game/run/player.h"

namespace sky {

/// On the player: how many takings of each kind of power hold it now. Overlapping takings (two
/// pickups, or one entered again) share the player's flags, visuals and colliders; each goes on
/// with the first taking that holds it and off with the last, so what shows is what is true
/// whatever the order of takings and endings. Pickups add it to the player when it is missing.
class C_PowerHolds : public Behaviour {
  SKY_COMPONENT(C_PowerHolds)
 public:
  enum Power {
    kLift,        // a propeller hat lifts: its visual and `borrocopter_is_active`
    kRocket,      // a rocket flies: its visual, `rocket_is_active`, the body's box off
    kHitAreaOff,  // a rocket and its grace: the hit area's box off
    kShield,      // invulnerability and its grace: the bubble
    kProtection,  // a hat, or invulnerability and its grace: `noDamage`
    kPowers
  };
  void hold(Power p);
  void release(Power p);
  int holding(Power p) const { return count_[p]; }

  /// The player object's holds, made when missing; nullptr without a player.
  static C_PowerHolds* of(GameObject* player);

 private:
  void apply(Power p, bool on);
  int count_[kPowers] = {};
};

/// What one pickup holds on the player, so that it lets go of all of it when it goes, however
/// early (recycled, the scene unloaded): no flag or visual outlives the pickup that set it.
class PowerTakings {
 public:
  void attach(GameObject* player) { player_ = player ? ObjectRef(*player) : ObjectRef(); }
  void hold(C_PowerHolds::Power p);
  void release(C_PowerHolds::Power p);
  void releaseAll();
  /// Takings of this pickup still running (each from its taking to the end of its grace).
  int running = 0;

 private:
  ObjectRef player_;
  int mine_[C_PowerHolds::kPowers] = {};
};

}  // namespace sky
