/*
 * Sets each target's own active flag opposite to whileShown's visibility; with whileShown gone,
 * the targets are shown.
 */
#include "game/scoring/c_hide_while.h"

namespace sky {

void C_HideWhile::onFrame() {
  const GameObject* shown = whileShown.get();
  const bool hide = shown && shown->activeInHierarchy();
  for (ObjectRef& t : targets)
    if (GameObject* o = t.get(); o && o->activeSelf() == hide) o->setActive(!hide);
}

}  // namespace sky
