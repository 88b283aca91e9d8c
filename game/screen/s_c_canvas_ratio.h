#pragma once
#include "engine/core/engine.h"
#include "engine/render/rect_transform.h"
#include "engine/render/screen.h"

namespace sky {

/// [x, y, width, height] in pixels.
inline FieldValue describeValue(const Screen::Rect& r) {
  return FieldValue::listOf(
      {FieldValue::of(r.x), FieldValue::of(r.y), FieldValue::of(r.width), FieldValue::of(r.height)});
}

/// Stretches its interface panel over the screen's safe area on start, so that nothing laid out
/// inside sits under a notch or a rounded corner, and again whenever the screen's size or safe area
/// changes. On the Windows desktop player the panel is the middle 40 % of the width instead, over
/// the safe area's height.
class S_C_CanvasRatio : public Behaviour {
  SKY_COMPONENT(S_C_CanvasRatio)
 private:
  SKY_FIELD(Ref<RectTransform>, panel);  // the panel's own rect
  SKY_FIELD(Screen::Rect, safeArea);     // pixels, origin bottom left, as taken on start
  SKY_FIELD(Vec2, minAnchor);            // pixels first, then fractions of the screen
  SKY_FIELD(Vec2, maxAnchor);

 public:
  void onStart() override;
  void onFrame() override;
  void check(std::vector<std::string>& errors) const override;

  static constexpr float kDesktopLeft = 0.3f;
  static constexpr float kDesktopRight = 0.7f;

 private:
  int fittedWidth_ = 0, fittedHeight_ = 0;  // the screen the anchors were set for
};

}  // namespace sky
