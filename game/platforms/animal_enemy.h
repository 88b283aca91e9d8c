#pragma once
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/animator.h"

namespace sky {

class AnimalEnemyDeath;

/// Walks the enemy along x by scaled time until it is stomped.
class AnimalEnemyScript : public Behaviour {
  SKY_COMPONENT(AnimalEnemyScript)
 public:
  SKY_FIELD(ObjectRef, enemy);  // the walking object, carrying the AnimalEnemyDeath
  SKY_FIELD(float, speed) = 0;  // units per second; the sign is the direction, the markers flip it

  void onStart() override;
  void onFrame() override;

 private:
  SKY_FIELD(Ref<AnimalEnemyDeath>, isdead_);
};

/// On the walking object: a body that lands on it stomps it, bounces off as from a platform, and
/// the enemy dies, stops and goes 1.5 s later. Its child 0 is the harmful area, child 1 the burst.
class AnimalEnemyDeath : public Behaviour {
  SKY_COMPONENT(AnimalEnemyDeath)
 public:
  SKY_FIELD(float, jumpForce) = 10;
  SKY_FIELD(ObjectRef, enemy);  // the whole enemy, destroyed at the end
  SKY_FIELD(Ref<AudioSource>, audio_dead);
  SKY_FIELD(Ref<Animator>, anim_);  // may be empty
  SKY_FIELD(bool, is_dead) = false;

  void onStart() override;
  void onContact(const Contact2D& contact) override;

  static constexpr float kRemoveAfter = 1.5f;

 private:
  Sequence removeAfter(float seconds);
};

/// A direction marker: any collider tagged "AnimalEnemy" that enters turns its own enemy back.
class ChangeDirectionENemy : public Behaviour {
  SKY_COMPONENT(ChangeDirectionENemy)
 public:
  SKY_FIELD(Ref<AnimalEnemyScript>, enemy);
  SKY_FIELD(ObjectRef, enemy_transform);  // turned to face the walking direction

  void onTriggerEnter(Collider2D& other) override;
};

/// The turtle's marker: turns it back as above, and shows or hides its spikes with the direction.
class ChangeDirectionEnemyTurtle : public Behaviour {
  SKY_COMPONENT(ChangeDirectionEnemyTurtle)
 public:
  SKY_FIELD(Ref<AnimalEnemyScript>, enemy);
  SKY_FIELD(ObjectRef, enemy_transform);  // turned, and its box collider switched with the spikes
  SKY_FIELD(Ref<Animator>, m_Animator);   // has "SpikesIn"

  void onTriggerEnter(Collider2D& other) override;
};

}  // namespace sky
