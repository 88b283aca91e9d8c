/*
 * Adapts a scene to the player's screen by attaching behaviours, without measuring the screen
 * here. Cameras must exist before they are fitted, as the pass covers those already in the world.
 * The turn hint lays its icon and text out in a safe area panel of its own, inside its veil.
 */
#include "content/screen_fit.h"

#include <vector>

#include "content/interface.h"
#include "engine/render/camera.h"
#include "game/menus/texts.h"
#include "game/screen/c_turn_phone_hint.h"
#include "game/screen/s_c_camera_ratio.h"
#include "game/screen/s_c_canvas_ratio.h"

namespace sky {

void fitCamerasToScreen(Engine& engine, float worldWidth) {
  const std::vector<Component*> lenses = engine.world().componentsOf<VirtualCamera>();
  for (Component* c : lenses) {
    auto* lens = static_cast<VirtualCamera*>(c);
    lens->orthographicSize = worldWidth;
    GameObject& o = lens->gameObject();
    // A repeated call changes the width but adds no second fitting behaviour.
    if (!o.get<S_C_CameraRatio>()) o.add<S_C_CameraRatio>();
  }
}

RectTransform& safeAreaPanel(GameObject& canvas, std::string name) {
  GameObject& panel = canvas.world().create(std::move(name), &canvas);
  RectTransform& rect = panel.add<RectTransform>().stretch({0, 0}, {1, 1});
  panel.add<S_C_CanvasRatio>();
  return rect;
}

void turnPhoneHint(Engine& engine) {
  UiKit kit = interfaceKit(engine);
  GameObject& canvas = kit.canvas(engine.world(), "TurnPhone", 100).gameObject();
  GameObject& hint = kit.veil(canvas, "Hint", 0.92f).gameObject();
  GameObject& safe = safeAreaPanel(hint, "Safe").gameObject();
  kit.icon(safe, "Icon", "ui_icon_tilt", {0.5f, 0.5f}, {220, 220})
      .gameObject()
      .get<RectTransform>()
      ->place({0.5f, 0.5f}, {220, 220}, {0.5f, 0.5f}, {0, 150});
  Text& text = kit.text(safe, "Text", "", {}, {}, 64, ui::kTextLight);
  text.gameObject().get<RectTransform>()->place({0.5f, 0.5f}, {1000, 200}, {0.5f, 0.5f}, {0, -100});
  localise(text, "turn_phone");
  hint.setActive(false);
  // The behaviour sits on the canvas, not on the hint, so hiding the hint leaves its own object
  // active.
  canvas.add<C_TurnPhoneHint>().hint = ObjectRef(hint);
}

}  // namespace sky
