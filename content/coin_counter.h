#pragma once
#include "engine/core/engine.h"

namespace sky {

/// The run's coin counter at "Canvas/HUD/CoinsText" (top right, under a coin icon), with the
/// behaviour that shows the purse. Uses the canvas and HUD that the scene already has, and makes
/// them when it has none.
GameObject& buildCoinCounter(Engine& engine);

}  // namespace sky
