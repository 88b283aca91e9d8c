/*
 * Turns anchors and offsets into a rect: stretch() and place() only store them, and compute()
 * resolves them against the parent's rect and the canvas scale.
 */
#include "engine/render/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {
float finite(float v) { return std::isfinite(v) ? v : 0.0f; }
float anchor(float v) { return std::clamp(finite(v), 0.0f, 1.0f); }
}  // namespace

RectTransform& RectTransform::stretch(Vec2 aMin, Vec2 aMax, float inset) {
  anchorMin = aMin;
  anchorMax = aMax;
  offsetMin = {inset, inset};
  offsetMax = {-inset, -inset};
  return *this;
}

RectTransform& RectTransform::place(Vec2 anchor, Vec2 size, Vec2 pivot, Vec2 position) {
  anchorMin = anchor;
  anchorMax = anchor;
  // A 140 x 140 box with a centred pivot and no position gets offsets of -70 and 70 on both axes.
  offsetMin = {position.x - pivot.x * size.x, position.y - pivot.y * size.y};
  offsetMax = offsetMin + size;
  return *this;
}

UiRect RectTransform::compute(const UiRect& parent, float scale) const {
  const Vec2 size = parent.size();
  // A non-finite scale drops the offsets and leaves the anchored corners alone.
  const float s = finite(scale);
  UiRect r;
  r.min = {parent.min.x + anchor(anchorMin.x) * size.x + finite(offsetMin.x) * s,
           parent.min.y + anchor(anchorMin.y) * size.y + finite(offsetMin.y) * s};
  r.max = {parent.min.x + anchor(anchorMax.x) * size.x + finite(offsetMax.x) * s,
           parent.min.y + anchor(anchorMax.y) * size.y + finite(offsetMax.y) * s};
  return r;
}

}  // namespace sky
