#pragma once
#include "engine/core/engine.h"

namespace sky {

class Player;

/// This run's score (the greatest height the player reached, as the death branch settles it) on
/// its own text, every frame; once the character's object is gone the text keeps its last value.
class C_RunScore : public Behaviour {
  SKY_COMPONENT(C_RunScore)
 public:
  SKY_FIELD(Ref<Player>, player);

  void onStart() override { onFrame(); }
  void onFrame() override;
};

}  // namespace sky
