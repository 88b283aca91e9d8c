#pragma once
// Values set on the run scene's behaviours and templates: how the climb feels.

namespace sky::tuning {

// A bounce followed step by step (0.02 s, as the physics moves it): 11 up at 1.55 × gravity rises
// 3.87 units (3.93 with the one-way landing tolerance) and is back at its start 1.44 s later; the
// spring's 16 rises 8.26 (8.32) in 2.12 s. With 10 up (3.19, 3.25) and 4 units/s the level check
// found 4.7 % (rule set A) and 6.3 % (B) of levels to height 2000 with a gap the keyboard could not
// cross, the worst needing 12.3 units/s; with 11 up no level of 20 000 of each rule set needs more
// than 6.4 units/s.
inline constexpr float kPlayerGravityScale = 1.55f;
inline constexpr float kPlatformJumpForce = 11.0f;
inline constexpr float kSpringJumpForce = 16.0f;
// Keyboard: 35 × 10 × 0.02 s = 7 units/s, across the band in half a bounce, with room over the
// 6.4 the levels need. Drag steering takes the same gain per pixel moved.
inline constexpr float kPlayerMovementSpeed = 35.0f;

// The view: 7 units wide on a 9:16 screen (orthographic size = half the height).
inline constexpr float kViewHalfHeight = 6.22f;
inline constexpr float kWallX = 3.35f, kWallWidth = 0.5f;
inline constexpr float kWallSegmentHeight = 4.0f;  // the wall sprite's height, eight brick rows
// The recycling line, relative to the camera: below it everything goes (the area reaches this far
// down, far more than any camera jump). The bottom zone is spared: between its once-a-second jumps
// a rocket can leave it more than 15 units behind, below the line.
inline constexpr float kRecycleLineBelowCamera = -22.0f;
inline constexpr float kRecycleDepth = 10000.0f;
// Each side's column: 9 × 4 units end to end, its lowest segment always within 4 above the line, so
// its top stands 14 to 18 above the camera.
inline constexpr int kWallSegmentsPerSide = 9;
inline constexpr float kWallColumnBottom = -22.0f;
// The spawner's area trails the spawn front by this much and meets the column's top segment, so the
// front stays at least 22 above the camera: a screen above the top of the view.
inline constexpr float kSpawnerBelowFront = 9.0f;

// A fair start: the first bounce from the start platform rises to 4.3 (the hit area's top to 4.5),
// the second to about twice that; a person needs a quarter to half a second to see and steer, and
// aims off by a little. No fire platform stands below this height, so the flames of the first spawn
// steps are never in the way of the first two bounces.
inline constexpr float kFairStartHeight = 9.0f;

// Sizes (world units).
inline constexpr float kPlatformWidth = 1.2f, kPlatformHeight = 0.25f;

// Drawing order.
inline constexpr int kOrderSky = -100, kOrderWall = 5, kOrderPlatform = 0, kOrderPickup = 2, kOrderEnemy = 3,
                     kOrderPlayer = 10, kOrderPlayerGear = 11;

}  // namespace sky::tuning
