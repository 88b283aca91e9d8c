#pragma once
#include "engine/core/describe.h"
#include "engine/math/math.h"
#include "engine/render/color.h"

namespace sky {

/// [x, y], as the driver shows anchors.
inline FieldValue describeVec2(Vec2 v) {
  return FieldValue::listOf({FieldValue::of(v.x), FieldValue::of(v.y)});
}

/// [r, g, b, a] as stored (not clamped).
inline FieldValue describeColor(const Color& c) {
  return FieldValue::listOf(
      {FieldValue::of(c.r), FieldValue::of(c.g), FieldValue::of(c.b), FieldValue::of(c.a)});
}

}  // namespace sky
