#pragma once
// Values set on the run scene's behaviours and templates: how the climb feels.

namespace sky::tuning {

// A plain jump: 10 up at 1.55 × gravity rises 3.3 units and lands 1.3 s later, so the widest gap
// the spawner leaves (a saw between two 1.5 steps: 3 units) stays within reach.
inline constexpr float kPlayerGravityScale = 1.55f;
inline constexpr float kPlatformJumpForce = 10.0f;
inline constexpr float kSpringJumpForce = 16.0f;  // about 7.7 units
// Keyboard: 20 × 10 × 0.02 s = 4 units/s, across the band in about one jump.
inline constexpr float kPlayerMovementSpeed = 20.0f;

// The view: 7 units wide on a 9:16 screen (orthographic size = half the height).
inline constexpr float kViewHalfHeight = 6.22f;
inline constexpr float kWallX = 3.35f;
inline constexpr float kWallSegmentHeight = 4.0f;  // two 2-unit tiles of four brick rows each
// The recycling line, relative to the camera: below it everything goes (the area reaches this far
// down, far more than any camera jump). The bottom zone, which can lag behind a rocket by more than
// this, is spared.
inline constexpr float kRecycleLineBelowCamera = -22.0f;
inline constexpr float kRecycleDepth = 10000.0f;
// Each side's column: 9 × 4 units end to end, its lowest segment always within 4 above the line, so
// its top stands 14 to 18 above the camera.
inline constexpr int kWallSegmentsPerSide = 9;
inline constexpr float kWallColumnBottom = -22.0f;
// The spawner's area trails the spawn front by this much and meets the column's top segment, so the
// front stays at least 22 above the camera: a screen above the top of the view.
inline constexpr float kSpawnerBelowFront = 9.0f;

// Sizes (world units).
inline constexpr float kPlatformWidth = 1.2f, kPlatformHeight = 0.25f;

// Drawing order.
inline constexpr int kOrderSky = -100, kOrderWall = 5, kOrderPlatform = 0, kOrderPickup = 2, kOrderEnemy = 3,
                     kOrderPlayer = 10, kOrderPlayerGear = 11;

}  // namespace sky::tuning
