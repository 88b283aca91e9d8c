#pragma once
#include <algorithm>
#include <cstdint>

#include "engine/core/describe.h"

namespace sky {

/// A colour as scenes and behaviours write it: stored as given (an alpha of 1.5 stays 1.5),
/// clamped to [0, 1] only when drawn.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  /// From 0..255 components, as art tools give them.
  static constexpr Color rgb255(int r, int g, int b, int a = 255) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }
  /// Bytes for drawing (clamped).
  uint8_t r8() const { return byte(r); }
  uint8_t g8() const { return byte(g); }
  uint8_t b8() const { return byte(b); }
  uint8_t a8() const { return byte(a); }

 private:
  static uint8_t byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
};

/// [r, g, b, a] as stored (not clamped): how a declared Color field shows.
inline FieldValue describeValue(const Color& c) {
  return FieldValue::listOf(
      {FieldValue::of(c.r), FieldValue::of(c.g), FieldValue::of(c.b), FieldValue::of(c.a)});
}

}  // namespace sky
