#pragma once
#include "engine/math/math.h"

namespace sky {

/// What an orthographic camera sees: a centre, half the visible height, and the screen in pixels.
/// Pixel coordinates here have their origin at the top left (as SDL draws); screen coordinates
/// (touches, the safe area) have it at the bottom left.
struct View {
  Vec2 center = {};
  float orthographicSize = 5;
  int width = 1080, height = 1920;

  /// Pixels per world unit.
  float pixelsPerUnit() const { return float(height) / (2 * orthographicSize); }
  /// Half the visible width and height in world units.
  Vec2 halfExtents() const { return {orthographicSize * float(width) / float(height), orthographicSize}; }
  /// World point to SDL pixel (origin top left).
  Vec2 worldToPixel(Vec2 w) const {
    const float ppu = pixelsPerUnit();
    return {(w.x - center.x) * ppu + width * 0.5f, height * 0.5f - (w.y - center.y) * ppu};
  }
  /// SDL pixel (origin top left) to world point.
  Vec2 pixelToWorld(Vec2 p) const {
    const float ppu = pixelsPerUnit();
    return {center.x + (p.x - width * 0.5f) / ppu, center.y + (height * 0.5f - p.y) / ppu};
  }
  /// Whether a world box overlaps what the view shows.
  bool overlaps(Vec2 min, Vec2 max) const {
    const Vec2 h = halfExtents();
    return max.x >= center.x - h.x && min.x <= center.x + h.x && max.y >= center.y - h.y &&
           min.y <= center.y + h.y;
  }
};

}  // namespace sky
