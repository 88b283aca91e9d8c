#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Build index 0, a minimal menu until the full one comes: title, the selected skin, best score and
/// purse, the play button; the tutorial gate, the persistent game instance, the ads' start and the
/// music.
void buildMenuScene(Engine& engine);

}  // namespace sky
