#pragma once
#include "engine/core/engine.h"

namespace sky {

/// The run scene's interface and the end of a run: the HUD (score, best score, coin counter at
/// "Canvas/HUD/CoinsText", level progress, pause button) and the pause panel; the death panel with
/// its buttons, the rewarded-video offer and the ghost; the level-complete screen; the ads' objects,
/// the music and the death sound; the death and win particles. Sets what the player's death
/// sequence needs on `player`'s Player.
void buildRunEnd(Engine& engine, GameObject& player, GameObject& camera);

}  // namespace sky
