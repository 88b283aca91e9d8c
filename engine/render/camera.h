#pragma once
#include <functional>
#include <optional>

#include "engine/core/component.h"
#include "engine/render/color.h"

namespace sky {

class World;

/// The orthographic camera the world is drawn through. The object's x, y place the view centre;
/// the screen gives the aspect. When several exist, the first active one tagged "MainCamera" is
/// drawn through, else the first active one in scene order.
class Camera final : public Component {
  SKY_COMPONENT(Camera)
 public:
  static constexpr float kDefaultSize = 5;
  static constexpr float kPortraitAspect = 9.0f / 16.0f;
  /// Half the visible height in world units. Not positive or not finite: the default is used.
  SKY_FIELD(float, orthographicSize) = kDefaultSize;
  /// The sky behind everything.
  Color backgroundColor = Color::rgb255(0x7e, 0xc8, 0xf5);
  /// The width of world the scene is laid out for (world units, centred on the camera); 0 or less:
  /// what the lens shows on a 9:16 portrait screen. A wider screen sees past it at both sides.
  SKY_FIELD(float, columnWidth) = 0;
  /// On a screen wider than the column, every upright sprite that the column's side cuts through
  /// goes on to the edge of the screen (its outermost texels stretched, a little darker): the
  /// backdrop and the walls fill the sides instead of a flat colour. The lens is left as it is.
  SKY_FIELD(bool, fillSides) = true;

  /// orthographicSize made sane for drawing.
  float usableSize() const;
  /// The column's width for drawing with this lens.
  float usableColumnWidth() const;

  /// The camera drawn through, or nullptr when the scene has none.
  static Camera* main(const World& world);
};

/// A place for the camera to be: each frame the camera takes the position (x, y) and the size of
/// the active virtual camera with the highest priority (the first in scene order on a tie).
class VirtualCamera final : public Component {
  SKY_COMPONENT(VirtualCamera)
 public:
  /// The lens: half the visible height in world units.
  SKY_FIELD(float, orthographicSize) = Camera::kDefaultSize;
  SKY_FIELD(int, priority) = 10;
  /// When set, the camera centres on where this object is drawn (its interpolated position),
  /// so a followed body does not jitter against the view; else on the virtual camera itself.
  SKY_FIELD(ObjectRef, follow);
  /// Keeps the camera at x = lockedX whatever it follows (a level narrower than the view).
  SKY_FIELD(bool, lockX) = false;
  SKY_FIELD(float, lockedX) = 0;
  /// The camera climbs with what it follows but never comes back down (a climbing game's view).
  SKY_FIELD(bool, onlyUp) = false;
};

/// Where an object is drawn this frame (the render system's interpolation); nullopt: its transform.
using DrawnPosition = std::function<std::optional<Vec3>(const GameObject&)>;

/// Moves the main camera to the virtual camera that wins, if any; returns the main camera.
/// The render system calls it at the end of every frame, drawn or not.
Camera* followVirtualCameras(const World& world, const DrawnPosition& drawnAt = nullptr);

}  // namespace sky
