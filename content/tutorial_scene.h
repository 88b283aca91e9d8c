#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Build index 2: a practice run under the instructions. Time stands still until their button is
/// pressed; the run then goes on like any other.
void buildTutorialScene(Engine& engine);

}  // namespace sky
