/*
 * Polls the screen each frame and switches the hint only on a change; a square screen counts as
 * upright.
 */
#include "game/screen/c_turn_phone_hint.h"

#include "game/screen/screen_size.h"

namespace sky {

bool C_TurnPhoneHint::sideways(Engine& engine) {
  const Screen& s = currentScreen(engine);
  return engine.device().platform() == PlatformKind::Phone && s.width > s.height;
}

void C_TurnPhoneHint::onFrame() {
  GameObject* h = hint.get();
  if (!h) return;
  const bool show = sideways(engine());
  if (h->activeSelf() != show) h->setActive(show);
}

}  // namespace sky
