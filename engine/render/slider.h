#pragma once
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/handlers.h"
#include "engine/render/rect_transform.h"

namespace sky {

class Image;

/// A value between a minimum and a maximum, shown as a filled bar with a knob. The track is the
/// Image on the slider's object; `fill` (an Image spanning the track) shows the value through its
/// fillAmount, and `knob` (a RectTransform) has its x anchors moved to the value. Dragging along the
/// slider's rect sets the value when `interactable`.
class Slider final : public Component {
  SKY_COMPONENT(Slider)
 public:
  Ref<Image> fill;
  Ref<RectTransform> knob;
  bool interactable = true;
  /// Called after a drag changed the value (optional).
  HandlerBinding onValueChanged;

  /// The range; minValue() <= maxValue() always.
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  /// A range given upside down is turned over; non-finite bounds are ignored. The value is kept
  /// inside the new range.
  void setRange(float minValue, float maxValue);
  /// One end of the range, as setRange.
  void setMinValue(float v) { setRange(v, max_); }
  void setMaxValue(float v) { setRange(min_, v); }
  /// Always inside [minValue, maxValue].
  float value() const { return value_; }
  /// Clamped to the range; NaN is ignored.
  void setValue(float v);
  /// Where the value stands in the range, 0..1 (0 for an empty range).
  float normalizedValue() const;

  /// Sets the value from a pointer at screen x over the slider's `rect`; true when it changed.
  bool dragTo(const UiRect& rect, float x);
  /// Moves the fill and the knob to the value (the interface system does it before each layout).
  void apply() const;

  /// A set onValueChanged that does not resolve is a scene error; an empty one is fine.
  void check(std::vector<std::string>& errors) const override;
  /// "min", "max", "value" (written values go through setRange and setValue).
  void describe(Describer& d) override;

 private:
  float min_ = 0;
  float max_ = 1;
  float value_ = 0;
};

}  // namespace sky
