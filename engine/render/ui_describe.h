#pragma once
#include "engine/core/describe.h"
#include "engine/math/math.h"
#include "engine/render/color.h"

namespace sky {

/// [r, g, b, a] as stored (not clamped): how a declared Color field shows.
inline FieldValue describeValue(const Color& c) {
  return FieldValue::listOf(
      {FieldValue::of(c.r), FieldValue::of(c.g), FieldValue::of(c.b), FieldValue::of(c.a)});
}

}  // namespace sky
