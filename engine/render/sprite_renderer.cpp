/*
 * Works out where a sprite's corners and bounding box lie in the world, and answers whether it can
 * be seen.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/render_system.h"

namespace sky {

void spriteCorners(Vec2 size, Vec3 position, Quat rotation, Vec3 scale, Vec2 out[4]) {
  // Scale applies before rotation, so it follows the sprite's own axes; a negative scale mirrors
  // the image.
  const float hw = size.x * 0.5f * scale.x, hh = size.y * 0.5f * scale.y;
  const Vec3 local[4] = {{-hw, hh, 0}, {hw, hh, 0}, {hw, -hh, 0}, {-hw, -hh, 0}};
  for (int i = 0; i < 4; ++i) out[i] = (position + rotation.rotate(local[i])).xy();
}

Bounds SpriteRenderer::bounds() const {
  const Transform& t = gameObject().transform();
  const Vec3 p = t.position();
  if (!sprite) return {p, {}};
  Vec2 c[4];
  spriteCorners(sprite.worldSize(), p, t.rotation(), t.lossyScale(), c);
  // The box encloses the rotated corners, so a 2 by 2 sprite turned 45 degrees gets one about 2.83
  // wide.
  Vec2 lo = c[0], hi = c[0];
  for (const Vec2& v : c) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
  }
  return {{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, p.z}, {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, 0}};
}

bool SpriteRenderer::isVisible() const {
  const RenderSystem* render = engine().system<RenderSystem>();
  // Without per-frame drawing, visible_ is not kept current, so the view is tested now.
  if (render && !render->drawsEachFrame()) return render->wouldShow(*this);
  return visible_;
}

void SpriteRenderer::describe(Describer& d) {
  describeFields(d);
  bool on = enabled();
  d.field("enabled", on);
  if (on != enabled()) setEnabled(on);
  d.value("visible", FieldValue::of(isVisible()));
}

}  // namespace sky
