#pragma once
#include "engine/core/engine.h"
#include "game/powerups/power_holds.h"
#include "game/run/player.h"

namespace sky {

// The three power-up pickups share one design. Taken by the player's hit area, a pickup switches its
// power on, shows the power's visual on the player and destroys its own visible `child`; then
// ExecuteAfterTime ends the power after base × multiplier seconds, and Invenciblelayer, 0.7 s later,
// ends what protection remains and removes the pickup once its last taking is over. Both sequences
// run on the pickup object. What a power switches on the player is held through C_PowerHolds, so
// overlapping powers end together and a pickup that goes early lets go of what it held.
// Each pickup's multiplier is read once on start; 0.0 (never written) is stored as 1.0.

/// The propeller hat: lifts and protects the player for 3.4 s × the multiplier.
class Borrocopter : public Behaviour {
  SKY_COMPONENT(Borrocopter)
 private:
  SKY_FIELD(Ref<Player>, player);
  SKY_FIELD(ObjectRef, player_GO_);  // the player object during start, then its hit area
  SKY_FIELD(ObjectRef, gorrocop);    // the hat on the player (child 3)

 public:
  SKY_FIELD(ObjectRef, child);  // the pickup's visible part

 private:
  SKY_FIELD(float, multiplier) = 0;
  PowerTakings takings_;

 public:
  void onStart() override;
  void onTriggerEnter(Collider2D& other) override;
  void onRemoval() override;

  static constexpr float kBaseSeconds = 3.4f;

 private:
  Sequence ExecuteAfterTime(float time);
  Sequence Invenciblelayer(float time);
};

/// The rocket: lifts the player at the rocket rate for 4 s × the multiplier with both of its box
/// colliders off; the body's comes back at the end, the hit area's 0.7 s later (C_KeepInColumn
/// holds the player between the walls meanwhile).
class RocketScript : public Behaviour {
  SKY_COMPONENT(RocketScript)
 private:
  SKY_FIELD(Ref<Player>, player_controller);
  SKY_FIELD(ObjectRef, rocket);                 // the rocket on the player (child 2)
  SKY_FIELD(ObjectRef, player_death_collider);  // the player object during start, then its hit area

 public:
  SKY_FIELD(ObjectRef, child);

 private:
  SKY_FIELD(float, multiplier) = 0;
  PowerTakings takings_;

 public:
  void onStart() override;
  void onTriggerEnter(Collider2D& other) override;
  void onRemoval() override;

  static constexpr float kBaseSeconds = 4.0f;

 private:
  Sequence ExecuteAfterTime(float time);
  Sequence Invenciblelayer(float time);
};

/// Invulnerability: protects the player, and shows the bubble, for 5.4 s × the multiplier and the
/// 0.7 s that follow.
class Inbulnerable : public Behaviour {
  SKY_COMPONENT(Inbulnerable)
 private:
  SKY_FIELD(Ref<Player>, player);
  SKY_FIELD(ObjectRef, player_GO_);  // the player object during start, then its hit area (unused after)
  SKY_FIELD(ObjectRef, gorrocop);    // the shield on the player (child 5)

 public:
  SKY_FIELD(ObjectRef, child);

 private:
  SKY_FIELD(float, multiplier) = 0;
  PowerTakings takings_;

 public:
  void onStart() override;
  void onTriggerEnter(Collider2D& other) override;
  void onRemoval() override;

  static constexpr float kBaseSeconds = 5.4f;

 private:
  Sequence ExecuteAfterTime(float time);
  Sequence Invenciblelayer(float time);
};

/// The grace period after every power: it never scales with the upgrades.
inline constexpr float kPickupGraceSeconds = 0.7f;

}  // namespace sky
