#pragma once
#include "engine/core/engine.h"
#include "engine/render/screen.h"

namespace sky {

/// The screen the game draws to now, with its safe area: the interface's (the render system's when
/// there is one), else a 1080 × 1920 portrait screen with no insets.
const Screen& currentScreen(const Engine& engine);

}  // namespace sky
