#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/render/ui_kit.h"

namespace sky {

// Helpers the scenes' interfaces share.

/// The interface kit over the render system's sprites; without a render system, over a library that
/// knows the sprites' sizes only.
UiKit interfaceKit(Engine& engine);

/// Pins `object`'s rect: a box of `size` reference pixels whose `pivot` sits at `anchor` of the
/// parent, moved by `position`.
RectTransform& pin(GameObject& object, Vec2 anchor, Vec2 size, Vec2 pivot = {0.5f, 0.5f}, Vec2 position = {});

/// A labelled button that carries its own scene-flow behaviour and calls `handler` on it (so the
/// driver's `call PATH HANDLER` reaches it by the button's path).
Button& flowButton(UiKit& kit, GameObject& parent, std::string name, std::string label, const char* handler,
                   Vec2 anchor, ButtonKind kind = ButtonKind::Main);
/// The same with an icon.
Button& flowIconButton(UiKit& kit, GameObject& parent, std::string name, std::string_view icon,
                       const char* handler, Vec2 anchor, ButtonKind kind = ButtonKind::Secondary);

/// An opaque card for a modal panel (a question, the pause, the settings): nothing under it shows
/// through. Stretched over the parent until placed.
Image& modalCard(UiKit& kit, GameObject& parent, std::string name = "Card");
/// How dark a modal's veil makes what lies under it.
inline constexpr float kModalVeil = 0.72f;

/// The HUD's rounded badge behind a number (9-sliced).
Image& badgeOn(UiKit& kit, GameObject& object);

/// The skins' portraits on an image that shows the selected one.
void addSkinPortrait(UiKit& kit, GameObject& object);

}  // namespace sky
