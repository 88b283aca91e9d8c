#pragma once
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace sky {

class S_U_Coins;

/// A coin: the player's body touching it bursts it, plays its sound when effects are on, adds one
/// to the purse at once (never storing more than 99999) and removes it 0.2 s later. Child 1 is the
/// burst, inactive until then.
class Coin_Behaviour : public Behaviour {
  SKY_COMPONENT(Coin_Behaviour)
 private:
  SKY_FIELD(Ref<S_U_Coins>, sceneCoins);

 public:
  SKY_FIELD(Ref<AudioSource>, audio_dead);

  void onStart() override;
  void onTriggerEnter(Collider2D& other) override;

  static constexpr int kMostStored = 99999;
  static constexpr float kRemoveAfter = 0.2f;
};

}  // namespace sky
