#pragma once
#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"

namespace sky {

/// An axis-aligned box in world space.
struct Bounds {
  Vec3 center = {};
  Vec3 extents = {};  // half the size
  /// The lowest corner.
  Vec3 min() const { return center - extents; }
  /// The highest corner.
  Vec3 max() const { return center + extents; }
  /// The full size (twice the extents).
  Vec3 size() const { return extents * 2.0f; }
  /// Whether two boxes overlap in x and y.
  bool intersects2D(const Bounds& o) const {
    return min().x <= o.max().x && o.min().x <= max().x && min().y <= o.max().y && o.min().y <= max().y;
  }
};

/// Draws a sprite centred on its object, with the object's full rotation and scale. Lower sorting
/// orders draw first; within one order, farther objects (larger z) first, then scene order.
class SpriteRenderer final : public Component {
  SKY_COMPONENT(SpriteRenderer)
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(Sprite s, int order = 0, Color c = {})
      : sprite(std::move(s)), color(c), sortingOrder(order) {}

  SKY_FIELD(Sprite, sprite);
  /// Multiplies the sprite's pixels. Stored as given; clamped to [0, 1] only when drawn.
  SKY_FIELD(Color, color);
  SKY_FIELD(int, sortingOrder) = 0;

  /// The world box of the drawn sprite at the object's current transform; empty (zero size at the
  /// object's position) when there is no sprite.
  Bounds bounds() const;
  /// Whether the last frame drew it inside the camera's view. Where frames are not drawn (headless
  /// runs), whether the main camera's view takes it in now.
  bool isVisible() const;

  /// The declared fields, then "enabled" and "visible".
  void describe(Describer& d) override;

 private:
  friend class RenderSystem;
  bool visible_ = false;
};

/// The four corners of a sprite of `size` centred at `position`, rotated and scaled, in world space
/// (z dropped): top left, top right, bottom right, bottom left of the image.
void spriteCorners(Vec2 size, Vec3 position, Quat rotation, Vec3 scale, Vec2 out[4]);

}  // namespace sky
