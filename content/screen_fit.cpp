/*
 * Helpers that a scene's build calls to make its camera and interface follow the screen's shape;
 * each attaches a component that does the fitting later.
 */
#include "content/screen_fit.h"

#include <vector>

#include "engine/render/camera.h"
#include "game/screen/s_c_camera_ratio.h"
#include "game/screen/s_c_canvas_ratio.h"

namespace sky {

void fitCamerasToScreen(Engine& engine, float worldWidth) {
  const std::vector<Component*> lenses = engine.world().componentsOf<VirtualCamera>();
  for (Component* c : lenses) {
    auto* lens = static_cast<VirtualCamera*>(c);
    lens->orthographicSize = worldWidth;
    GameObject& o = lens->gameObject();
    // A camera that already has the component keeps it, so a second call only resets the lens.
    if (!o.get<S_C_CameraRatio>()) o.add<S_C_CameraRatio>();
  }
}

RectTransform& safeAreaPanel(GameObject& canvas, std::string name) {
  GameObject& panel = canvas.world().create(std::move(name), &canvas);
  RectTransform& rect = panel.add<RectTransform>().stretch({0, 0}, {1, 1});
  panel.add<S_C_CanvasRatio>();
  return rect;
}

}  // namespace sky
