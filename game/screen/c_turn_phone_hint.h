#pragma once
#include "engine/core/engine.h"

namespace sky {

/// On a phone held on its side, shows `hint` (turn the phone upright) over the screen; it goes as
/// soon as the phone stands again. The game is laid out for a standing phone; a window may be any
/// shape.
class C_TurnPhoneHint : public Behaviour {
  SKY_COMPONENT(C_TurnPhoneHint)
 public:
  SKY_FIELD(ObjectRef, hint);

  /// Whether the screen is a phone's held on its side.
  static bool sideways(Engine& engine);
  void onFrame() override;
};

}  // namespace sky
