/*
 * Keeps a value inside a range, turns pointer positions into values and passes the result to the
 * fill and knob.
 */
#include "engine/render/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/render/image.h"

namespace sky {

void Slider::setRange(float minValue, float maxValue) {
  if (std::isfinite(minValue)) min_ = minValue;
  if (std::isfinite(maxValue)) max_ = maxValue;
  // std::clamp needs min_ <= max_. setRange(10, 2) becomes 2..10, and a value of 0 then moves to
  // 2.
  if (min_ > max_) std::swap(min_, max_);
  value_ = std::clamp(value_, min_, max_);
}

void Slider::setValue(float v) {
  // NaN would pass through std::clamp; infinities simply land on an end.
  if (std::isnan(v)) return;
  value_ = std::clamp(v, min_, max_);
}

float Slider::normalizedValue() const {
  const float span = max_ - min_;
  // Also catches a span that overflows to infinity.
  if (!(span > 0) || !std::isfinite(span)) return 0;
  return std::clamp((value_ - min_) / span, 0.0f, 1.0f);
}

// For a rect from 100 to 300 and a range 0..10, x = 250 gives 7.5. Checking interactable and
// calling onValueChanged are left to the caller.
bool Slider::dragTo(const UiRect& rect, float x) {
  if (!(rect.width() > 0) || !std::isfinite(x)) return false;
  const float t = std::clamp((x - rect.min.x) / rect.width(), 0.0f, 1.0f);
  const float before = value_;
  setValue(min_ + t * (max_ - min_));
  return value_ != before;
}

void Slider::apply() const {
  const float t = normalizedValue();
  if (Image* f = fill.get()) f->fillAmount = t;
  if (RectTransform* k = knob.get()) {
    k->anchorMin.x = t;
    k->anchorMax.x = t;
  }
}

void Slider::check(std::vector<std::string>& errors) const {
  if (onValueChanged.empty()) return;
  if (std::string e = onValueChanged.check("slider '" + gameObject().path() + "'"); !e.empty())
    errors.push_back(std::move(e));
}

void Slider::describe(Describer& d) {
  float lo = min_, hi = max_, v = value_;
  d.field("min", lo);
  d.field("max", hi);
  d.field("value", v);
  // The range goes first, so a value written with it is clamped to the new bounds.
  if (lo != min_ || hi != max_) setRange(lo, hi);
  if (v != value_) setValue(v);
}

}  // namespace sky
