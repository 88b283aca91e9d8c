/*
 * Shrinks a rect to the sprite's aspect around the same centre, so the picture stays inside the
 * given rect.
 */
#include "engine/render/image.h"

namespace sky {

UiRect Image::fitted(const UiRect& rect) const {
  const Sprite::Info* info = sprite.info();
  if (!preserveAspect || !info || info->pixelWidth <= 0 || info->pixelHeight <= 0 || rect.empty())
    return rect;
  const float aspect = float(info->pixelWidth) / float(info->pixelHeight);
  float w = rect.width(), h = rect.height();
  // For a square sprite, a 200 x 100 rect becomes 100 x 100.
  if (w / h > aspect)
    w = h * aspect;
  else
    h = w / aspect;
  const Vec2 c = rect.center();
  return {{c.x - w * 0.5f, c.y - h * 0.5f}, {c.x + w * 0.5f, c.y + h * 0.5f}};
}

}  // namespace sky
