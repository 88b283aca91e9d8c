#pragma once
#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"
#include "engine/render/ui_paint.h"

namespace sky {

/// A sprite or a flat colour filling its rect: panels, icons, button faces, progress bars.
class Image final : public Component {
  SKY_COMPONENT(Image)
 public:
  SKY_FIELD(Sprite, sprite);  // empty: a flat rectangle of `color`
  SKY_FIELD(Color, color);    // tints the sprite (stored as given, clamped when drawn)
  /// 9-slice border in the sprite's pixels (all 0: the sprite is stretched).
  SliceBorder border;
  /// Reference pixels per sprite pixel of the border: how thick corners and edges draw.
  float borderScale = 1;
  /// Horizontal fill from the left, 0..1: progress bars and slider fills. A plain sprite is cropped
  /// at the fill; a 9-sliced one is drawn shorter, so its rounded ends stay.
  float fillAmount = 1;
  /// Keeps the sprite's aspect, centred in the rect (icons, skins).
  bool preserveAspect = false;
  /// A touch that begins on it belongs to the interface (modal panels shield what lies under them).
  bool blocksTouches = false;

  /// The rect the sprite covers inside `rect` (smaller than `rect` only with preserveAspect).
  UiRect fitted(const UiRect& rect) const;
};

}  // namespace sky
