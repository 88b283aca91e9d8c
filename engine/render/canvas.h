#pragma once
#include "engine/core/component.h"
#include "engine/render/rect_transform.h"
#include "engine/render/screen.h"

namespace sky {

/// The root of an interface: its rect is the whole screen, and its children are laid out in
/// reference pixels of a 1080 × 1920 portrait layout.
///
/// Scaling: scale = min(screen width / 1080, screen height / 1920) screen pixels per reference pixel.
/// The reference layout therefore always fits inside the screen; on a taller phone (9:19.5, 9:21) the
/// canvas is 1080 wide and more than 1920 tall, on a wider one (3:4) 1920 tall and more than 1080 wide.
/// Anchored layouts stretch over the spare room; fixed sizes (a 140 px button) keep their look, and
/// nothing laid out for the reference screen ever runs off the sides.
///
/// Canvases draw after the world, in scene order (then by `sortOrder`, higher on top); inside one,
/// children draw over their parents and later siblings over earlier ones.
class Canvas final : public Component {
  SKY_COMPONENT(Canvas)
 public:
  static constexpr float kReferenceWidth = 1080;
  static constexpr float kReferenceHeight = 1920;

  /// Among canvases, a higher order draws on top and is hit first (ties: scene order).
  int sortOrder = 0;

  /// Screen pixels per reference pixel for that screen; never 0.
  static float scaleFor(const Screen& screen);
  /// The screen the interface is drawn to now (the render system's, or a default 1080 × 1920).
  const Screen& screen() const;
  /// Screen pixels per reference pixel now.
  float scale() const { return scaleFor(screen()); }
  /// The canvas in reference pixels: at least 1080 × 1920, the screen size over the scale.
  Vec2 size() const;
  /// The screen's safe area in reference pixels of this canvas, origin bottom left.
  UiRect safeArea() const;
  /// The safe area as anchors in [0, 1] of the screen: what a panel sets to cover exactly it.
  Vec2 safeAnchorMin() const;
  /// See safeAnchorMin().
  Vec2 safeAnchorMax() const;
  /// A screen point (pixels, origin bottom left) in reference pixels of the canvas.
  Vec2 screenToCanvas(Vec2 pixels) const;
};

}  // namespace sky
