#pragma once
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "game/run/player.h"

namespace sky {

/// A hazard's trigger area: the player dies when its hit area enters, unless invulnerable.
class DeathZone final : public Behaviour {
  SKY_COMPONENT(DeathZone)
 public:
  SKY_FIELD(Ref<Animator>, m_Animator);
  SKY_FIELD(Ref<Player>, player_controller);
  SKY_FIELD(ObjectRef, player);
  SKY_FIELD(bool, is_collision) = false;
  SKY_FIELD(ObjectRef, death_panel);
  SKY_FIELD(Ref<AudioSource>, audio_dead);

  void onStart() override;
  void onTriggerEnter(Collider2D& other) override;
};

/// The bottom zone: trails below the camera, jumping there about once a second, and kills the
/// player on entry, invulnerable or not. It keeps as far below the view's bottom edge as it is on
/// the 9:16 screen the climb was laid out for (6.5 below the camera there), on every screen shape
/// and whenever the view changes, so the player dies once the character has left the screen. A
/// player outside the play column, or below the zone (a teleport, a fault), dies within a second.
class PlayerDeath : public Behaviour {
  SKY_COMPONENT(PlayerDeath)
 public:
  SKY_FIELD(ObjectRef, camera);
  SKY_FIELD(Ref<Animator>, m_Animator);
  SKY_FIELD(Ref<Player>, player_controller);
  SKY_FIELD(ObjectRef, player);
  SKY_FIELD(bool, is_collision) = false;
  SKY_FIELD(ObjectRef, death_panel);
  SKY_FIELD(Ref<AudioSource>, audio_dead);
  SKY_FIELD(float, counter) = 0;
  // Half the play column's width about the camera's x (set on the scene): a player beyond it has
  // left the level.
  SKY_FIELD(float, columnHalfWidth) = 3.35f;

  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(Collider2D& other) override;

  /// The zone's distance below the camera for the view the camera shows now.
  float belowCamera() const;

  /// Below the camera on the screen the climb was laid out for, 1080 × 1920.
  static constexpr float kBelowCamera = 6.5f;
  static constexpr float kLaidOutWidth = 1080, kLaidOutHeight = 1920;
  /// How long a player may stay outside the column or below the zone before it dies.
  static constexpr float kOutsideSeconds = 1.0f;

 private:
  const Camera* view() const;
  void followView();
  void catchStray();
  void die();

  float placedBelow_ = kBelowCamera;  // the distance the zone was last placed at
  float outside_ = 0;                 // seconds the player has been out of the level
};

/// The recycling area: moves side-wall segments up to the next wall position and destroys every
/// other placed object that enters it, except the player. Each move steps the marker up by the
/// segment's height, so the markers follow the top of their column and the column stays unbroken
/// however far the area moved between two steps.
class DeathPlatformZone : public Behaviour {
  SKY_COMPONENT(DeathPlatformZone)
 public:
  SKY_FIELD(ObjectRef, next_wall);
  SKY_FIELD(ObjectRef, next_left_wall);

  void onLoad() override;
  void onPhysicsStep() override;
  void onTriggerEnter(Collider2D& other) override;

  /// Top of this object's box collider in world y (the line below which everything recycles);
  /// -infinity without a box.
  float line() const;

 private:
  void recycleWall(GameObject& segment, const Collider2D& collider, const ObjectRef& marker);
  void take(GameObject& entering);
  std::vector<ObjectRef> spared_;  // entered while spared: taken once they stop being spared
  // Taken pickups and scene furniture below the line at once: far fewer than this.
  static constexpr size_t kSparedRoom = 64;
};

/// An object that carries this (enabled), or whose ancestor does, is left alone by the recycling
/// area: scene furniture that trails the camera, or a taken pickup that must outlive its effect.
/// Once it is disabled or removed while the object is still below the area's line, the area takes
/// the object.
class C_SpareFromRecycling : public Behaviour {
  SKY_COMPONENT(C_SpareFromRecycling)
 public:
  static bool spares(const GameObject& object);
};

/// Marks an object for the scene; it does nothing.
class PlayerDeathCollider : public Behaviour {
  SKY_COMPONENT(PlayerDeathCollider)
};

}  // namespace sky
