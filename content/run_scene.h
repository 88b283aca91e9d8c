#pragma once
#include "engine/core/engine.h"

namespace sky {

/// Build index 1: the climb.
void buildRunScene(Engine& engine);

}  // namespace sky
