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
 public:
  ObjectRef child;  // the pickup's visible part

  void onStart() override;
  void onTriggerEnter(Collider2D& other) override;
  void onRemoval() override;
  void describe(Describer& d) override;

  static constexpr float kBaseSeconds = 3.4f;

 private:
  Sequence ExecuteAfterTime(float time);
  Sequence Invenciblelayer(float time);

  Ref<Player> player;
  ObjectRef player_GO_;  // the player object during start, then its hit area
  ObjectRef gorrocop;    // the hat on the player (child 3)
  float multiplier = 0;
  PowerTakings takings_;
};

/// The rocket: lifts the player at the rocket rate for 4 s × the multiplier with both of its box
/// colliders off; the body's comes back at the end, the hit area's 0.7 s later (C_KeepInColumn
/// holds the player between the walls meanwhile).
class RocketScript : public Behaviour {
  SKY_COMPONENT(RocketScript)
 public:
  ObjectRef child;

  void onStart() override;
  void onTriggerEnter(Collider2D& other) override;
  void onRemoval() override;
  void describe(Describer& d) override;

  static constexpr float kBaseSeconds = 4.0f;

 private:
  Sequence ExecuteAfterTime(float time);
  Sequence Invenciblelayer(float time);

  Ref<Player> player_controller;
  ObjectRef rocket;                 // the rocket on the player (child 2)
  ObjectRef player_death_collider;  // the player object during start, then its hit area
  float multiplier = 0;
  PowerTakings takings_;
};

/// Invulnerability: protects the player, and shows the bubble, for 5.4 s × the multiplier and the
/// 0.7 s that follow.
class Inbulnerable : public Behaviour {
  SKY_COMPONENT(Inbulnerable)
 public:
  ObjectRef child;

  void onStart() override;
  void onTriggerEnter(Collider2D& other) override;
  void onRemoval() override;
  void describe(Describer& d) override;

  static constexpr float kBaseSeconds = 5.4f;

 private:
  Sequence ExecuteAfterTime(float time);
  Sequence Invenciblelayer(float time);

  Ref<Player> player;
  ObjectRef player_GO_;  // the player object during start, then its hit area (unused after)
  ObjectRef gorrocop;    // the shield on the player (child 5)
  float multiplier = 0;
  PowerTakings takings_;
};

/// The grace period after every power: it never scales with the upgrades.
inline constexpr float kPickupGraceSeconds = 0.7f;

}  // namespace sky
