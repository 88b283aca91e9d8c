#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Build index 0, the main menu: title, best score and purse, the skin carousel with its play
/// buttons, the shop with its confirmation, the settings (language, graphics, music, effects,
/// input mode, credits); the tutorial gate that sends the very first launch to the tutorial, the
/// persistent game instance, the ads' start, the music ("MusicMenu") and the interface sound
/// ("EffectSound").
void buildMenu(Engine& engine);

}  // namespace sky
