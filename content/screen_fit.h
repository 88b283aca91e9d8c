#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/render/rect_transform.h"

namespace sky {

// Every scene fits its camera and its interface to the screen when it starts.

/// Call at the end of a scene's build: every virtual camera of the scene gets `worldWidth` as its
/// lens (the width of world that every screen sees) and S_C_CameraRatio, which fits the lens to the
/// screen's aspect on start.
void fitCamerasToScreen(Engine& engine, float worldWidth);

/// The panel an interface root lays its buttons and texts out in: a child of the canvas object,
/// stretched over the screen's safe area on start by S_C_CanvasRatio (no offsets), so that nothing
/// inside sits under a notch or a rounded corner. Full-screen veils stay on the canvas itself.
RectTransform& safeAreaPanel(GameObject& canvas, std::string name = "SafeArea");

/// Over everything in the scene: a phone held on its side shows a veil that asks to turn it
/// upright (the "TurnPhone" canvas; its child "Hint").
void turnPhoneHint(Engine& engine);

}  // namespace sky
