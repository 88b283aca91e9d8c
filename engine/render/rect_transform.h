#pragma once
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace sky {

/// An axis-aligned rectangle in screen pixels, origin bottom left (the same space as touches).
struct UiRect {
  Vec2 min;
  Vec2 max;

  /// Negative when the corners are crossed (then empty()).
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Vec2 size() const { return {width(), height()}; }
  Vec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
  /// Half-open: the left and bottom edges are inside, the right and top edges are not.
  bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  /// No area (or crossed corners, or NaN).
  bool empty() const { return !(max.x > min.x && max.y > min.y); }
  constexpr bool operator==(const UiRect&) const = default;
};

/// Where an interface element sits inside its parent's rect.
///
/// Model: the anchors are fractions of the parent rect ((0, 0) its lower-left corner, (1, 1) its
/// upper-right corner); the offsets are in reference pixels (of the 1080 × 1920 layout) and are added
/// to the anchored corners after the canvas scale:
///   rect.min = parent.min + anchorMin × parent.size + offsetMin × scale
///   rect.max = parent.min + anchorMax × parent.size + offsetMax × scale
/// Equal anchors with offsets give a fixed-size box pinned to a point; spread anchors with zero
/// offsets stretch with the parent. An object without a RectTransform under a canvas takes its
/// parent's rect.
class RectTransform final : public Component {
  SKY_COMPONENT(RectTransform)
 public:
  SKY_FIELD(Vec2, anchorMin){0, 0};
  SKY_FIELD(Vec2, anchorMax){1, 1};
  Vec2 offsetMin{0, 0};
  Vec2 offsetMax{0, 0};

  /// Stretches over the anchored area, `inset` reference pixels inside it on every side.
  RectTransform& stretch(Vec2 aMin, Vec2 aMax, float inset = 0);
  /// A box of `size` reference pixels whose `pivot` (fractions of the box) sits at the anchor point,
  /// moved by `position` reference pixels.
  RectTransform& place(Vec2 anchor, Vec2 size, Vec2 pivot = {0.5f, 0.5f}, Vec2 position = {});
  /// The box size in reference pixels when both anchors coincide; the stretch otherwise.
  Vec2 sizeDelta() const { return offsetMax - offsetMin; }

  /// The screen rect this layout gives inside `parent` at the canvas `scale`. Anchors are clamped to
  /// [0, 1] and non-finite numbers count as 0.
  UiRect compute(const UiRect& parent, float scale) const;
  /// The rect of the last layout, in screen pixels (the interface system lays out right after input
  /// is read and again before drawing).
  const UiRect& rect() const { return rect_; }
  /// Layout stores its result here.
  void setLaidOut(const UiRect& r) { rect_ = r; }

 private:
  UiRect rect_;
};

}  // namespace sky
