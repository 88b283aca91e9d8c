#pragma once
#include "engine/core/engine.h"
#include "engine/render/text.h"

namespace sky {

/// The run's coin counter, on the text at "Canvas/HUD/CoinsText": shows `coin`, which starts as the
/// purse and which every coin taken overwrites.
class S_U_Coins : public Behaviour {
  SKY_COMPONENT(S_U_Coins)
 private:
  SKY_FIELD(Ref<Text>, Coins_);

 public:
  SKY_FIELD(int, coin) = 0;

  void onStart() override;
  void onFrame() override;
};

}  // namespace sky
