#pragma once
// The benchmarks' climber in the run scene: steers toward the highest platform it can still reach.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace sky {

/// The "Horizontal" axis, from -1 to 1, that takes the player toward its next platform.
inline float steerToReach(Engine& e, GameObject& player) {
  const Vec3 p = player.transform().position();
  const Rigidbody2D* body = player.get<Rigidbody2D>();
  const float vy = body ? body->velocity().y : 0;
  const float g = 9.81f * 1.55f;
  const float peak = p.y + (vy > 0 ? vy * vy / (2 * g) : 0);
  GameObject* best = nullptr;
  e.world().forEach([&](GameObject& o) {
    if (!o.compareTag("Platform") || !o.activeInHierarchy()) return;
    const Vec3 q = o.transform().position();
    if (q.y > peak - 0.45f || q.y < p.y - 3) return;
    if (!best || q.y > best->transform().position().y) best = &o;
  });
  if (!best) return 0;
  const float dx = best->transform().position().x - p.x;
  return std::fabs(dx) < 0.15f ? 0.0f : std::clamp(dx * 2, -1.0f, 1.0f);
}

}  // namespace sky
