#pragma once
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/animator.h"

namespace sky {

/// The plain platform: bounces whatever lands on it and plays the shared jump sound.
class Platform : public Behaviour {
  SKY_COMPONENT(Platform)
 public:
  SKY_FIELD(float, jumpForce) = 10;

  void onStart() override;
  void onContact(const Contact2D& contact) override;

 private:
  SKY_FIELD(Ref<AudioSource>, audio_jump);
};

/// The falling platform: bounces, and 0.3 s after a landing starts to sink for good.
class FallPlatform : public Behaviour {
  SKY_COMPONENT(FallPlatform)
 public:
  SKY_FIELD(float, jumpForce) = 10;

  void onContact(const Contact2D& contact) override;
  void onFrame() override;
  bool sinking() const { return activate; }

 private:
  Sequence activateAfter(double seconds);

  SKY_FIELD(bool, activate) = false;
};

/// The spring on a plain platform: bounces with its own force, springs its animation, and plays
/// the shared spring sound.
class JumpTable : public Behaviour {
  SKY_COMPONENT(JumpTable)
 private:
  SKY_FIELD(Ref<Animator>, m_Animator);

 public:
  SKY_FIELD(float, jumpForce) = 10;

 private:
  SKY_FIELD(Ref<AudioSource>, audio_jumper);

 public:
  void onStart() override;
  void onContact(const Contact2D& contact) override;

 private:
  Sequence releaseAfter(double seconds);
};

}  // namespace sky
