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
  return 2 * usableSize() * kPortraitAspect;
}

void Camera::describe(Describer& d) {
  d.field("orthographicSize", orthographicSize);
  d.field("columnWidth", columnWidth);
  d.field("fillSides", fillSides);
}

void VirtualCamera::describe(Describer& d) {
  d.field("orthographicSize", orthographicSize);
  d.field("priority", priority);
  d.field("follow", follow);
  d.field("lockX", lockX);
  d.field("lockedX", lockedX);
  d.field("onlyUp", onlyUp);
}

namespace {

struct Found {
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  VirtualCamera* best = nullptr;
};

void search(GameObject& o, Found& f) {
  if (!o.activeInHierarchy()) return;
  for (auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* cam = dynamic_cast<Camera*>(c.get())) {
      if (!f.first) f.first = cam;
      if (!f.tagged && o.compareTag("MainCamera")) f.tagged = cam;
    } else if (auto* v = dynamic_cast<VirtualCamera*>(c.get())) {
      if (!f.best || v->priority > f.best->priority) f.best = v;
    }
  }
  for (auto* child : o.children()) search(*child, f);
}

Found searchAll(const World& world) {
  Found f;
  for (auto* r : world.roots()) search(*r, f);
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
  if (f.best->onlyUp && to.y < at.y) to.y = at.y;
  if (at.x != to.x || at.y != to.y) t.setPosition({to.x, to.y, at.z});
  cam->orthographicSize = f.best->orthographicSize;
  return cam;
}

}  // namespace sky
