/*
 * Picks the camera to draw through and moves it to the winning virtual camera. One search over the
 * world's component lists serves both Camera::main and followVirtualCameras, so the two settle on
 * the same camera. The follow step writes position and lens size into that camera, and the size
 * helpers turn whatever is stored there into numbers fit for drawing.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/world.h"

namespace sky {

float Camera::usableSize() const {
  if (!std::isfinite(orthographicSize) || orthographicSize <= 0) return kDefaultSize;
  return std::fmin(orthographicSize, 1e5f);
}

float Camera::usableColumnWidth() const {
  if (std::isfinite(columnWidth) && columnWidth > 0) return columnWidth;
  // With the default size of 5 this gives 2 * 5 * 9/16 = 5.625 world units.
  return 2 * usableSize() * kPortraitAspect;
}

namespace {

struct Found {
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  VirtualCamera* best = nullptr;
};

bool live(const Component& c) { return c.enabled() && c.gameObject().activeInHierarchy(); }

// The cameras from the world's list of each class: the scene is never walked for them.
Found searchAll(const World& world) {
  Found f;
  for (Component* c : world.componentsOf<Camera>()) {
    if (!live(*c)) continue;
    auto* cam = static_cast<Camera*>(c);
    // Scene order is compared explicitly, so the result does not depend on the order of the
    // component list.
    if (!f.first || world.before(cam->gameObject(), f.first->gameObject())) f.first = cam;
    if (cam->gameObject().compareTag("MainCamera") &&
        (!f.tagged || world.before(cam->gameObject(), f.tagged->gameObject())))
      f.tagged = cam;
  }
  for (Component* c : world.componentsOf<VirtualCamera>()) {
    if (!live(*c)) continue;
    auto* v = static_cast<VirtualCamera*>(c);
    // The highest priority wins; between equals, the first in scene order.
    if (!f.best || v->priority > f.best->priority ||
        (v->priority == f.best->priority && world.before(v->gameObject(), f.best->gameObject())))
      f.best = v;
  }
  return f;
}

}  // namespace

Camera* Camera::main(const World& world) {
  const Found f = searchAll(world);
  return f.tagged ? f.tagged : f.first;
}

Camera* followVirtualCameras(const World& world, const DrawnPosition& drawnAt) {
  const Found f = searchAll(world);
  Camera* cam = f.tagged ? f.tagged : f.first;
  if (!cam || !f.best) return cam;
  Transform& t = cam->gameObject().transform();
  const Vec3 at = t.position();
  Vec3 to = f.best->gameObject().transform().position();
  if (GameObject* target = f.best->follow.get()) {
    std::optional<Vec3> drawn = drawnAt ? drawnAt(*target) : std::nullopt;
    to = drawn ? *drawn : target->transform().position();
  }
  if (f.best->lockX) to.x = f.best->lockedX;
  // Measured against the camera's present height: at 3, a target at 2 leaves it at 3.
  if (f.best->onlyUp && to.y < at.y) to.y = at.y;
  // The camera keeps its own z.
  if (at.x != to.x || at.y != to.y) t.setPosition({to.x, to.y, at.z});
  cam->orthographicSize = f.best->orthographicSize;
  return cam;
}

}  // namespace sky
