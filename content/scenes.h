#pragma once
#include "engine/core/scene_registry.h"

namespace sky {

/// The game's scenes by build index: 0 menu, 1 run, 2 tutorial, 3 showcase.
void registerScenes(SceneRegistry& scenes);

}  // namespace sky
