#include "game/levelgen/background_follow.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {

// Exactly `a` at 0 and exactly `b` at 1.
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a * (1 - t) + b * t; }

// The low bound first, then the high one: crossed limits give one of them, never undefined behaviour.
float limit(float v, float low, float high) {
  if (v < low) return low;
  if (v > high) return high;
  return v;
}

}  // namespace

void Backgorund_follow_cam::onFrame() {
  const GameObject* p = player.get();
  if (!p) return;
  const Vec3 at = p->transform().position();
  const Vec3 target{at.x + position_offset.x, at.y + position_offset.y, kDepth};
  // With time_offset 2 and a frame of 0.02 s the factor is 0.04, so 4% of the remaining distance
  // is covered. The clamp stops a long frame from overshooting the target, and a factor that is
  // not finite becomes 0, which leaves the blend at the old position.
  float factor = time_offset * deltaTime();
  factor = std::isfinite(factor) ? std::clamp(factor, 0.0f, 1.0f) : 0.0f;
  Transform& t = gameObject().transform();
  const Vec3 next = lerp(t.position(), target, factor);
  // Only x is limited, and after the blend, so the next frame starts from the limited place.
  t.setPosition({limit(next.x, left_limit, right_limit), next.y, next.z});
}

void Backgorund_follow_cam::onDebugDraw(DebugDraw& draw) {
  draw.line({left_limit, bottom_limit, 0}, {left_limit, top_limit, 0}, 1, 0, 0);
  draw.line({right_limit, bottom_limit, 0}, {right_limit, top_limit, 0}, 1, 0, 0);
}

}  // namespace sky
