#pragma once
#include "engine/core/engine.h"
#include "engine/render/ui_kit.h"

namespace sky {

/// What the HUD hands the death sequence.
struct Hud {
  GameObject* score = nullptr;  // the two in-run score displays (their badges)
  GameObject* best = nullptr;
  GameObject* coins = nullptr;  // the coin counter's text and its badge
  GameObject* coinsBadge = nullptr;
  Button* pause = nullptr;
};

/// The HUD under the canvas root: score and best score (top left), pause button and coin counter
/// (top right), the progress towards `levelEnd` between them.
Hud buildHud(Engine& engine, UiKit& kit, GameObject& canvas, GameObject& player, GameObject& levelEnd);

/// The pause panel (last under the canvas root, over everything else) and the panel's keeper on
/// the root: the pause button, Escape, the back button and focus loss bring it up.
void buildPausePanel(UiKit& kit, GameObject& canvas, Button& pause);

}  // namespace sky
