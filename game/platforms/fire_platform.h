#pragma once
#include "engine/core/engine.h"
#include "engine/render/animator.h"

namespace sky {

/// The fire platform: a landing sets it burning. Its three child sprites fade, taking 0.01 of alpha
/// a frame, and the whole platform goes 0.5 s after the first landing. The flames keep the state
/// the template gives them; nothing here switches them.
class firePlatform : public Behaviour {
  SKY_COMPONENT(firePlatform)
 public:
  // The two flames, set on the template: each a box collider and an animator with "isOn".
  SKY_FIELD(ObjectRef, fire1);
  SKY_FIELD(ObjectRef, fire2);

  void onContact(const Contact2D& contact) override;

  static constexpr float kBurnSeconds = 0.5f;

 private:
  Sequence FadeOut1(float duration);
  Sequence FadeOut2(float duration);
  Sequence FadeOut3(float duration);
  Sequence fade(size_t child, float duration);

  SKY_FIELD(Ref<Animator>, animator1);  // never assigned or read while the game runs
  SKY_FIELD(Ref<Animator>, animator2);
};

}  // namespace sky
