#pragma once
// Values set on the behaviours that dress the run scene and fit the scenes to the screen.

#include "content/tuning.h"
#include "engine/render/camera.h"

namespace sky::dressing {

// The world width every screen of the run sees: what the climb was laid out for on a 9:16 screen.
inline constexpr float kRunWorldWidth = 2 * tuning::kViewHalfHeight * Camera::kPortraitAspect;
// The sky behind the run: tall enough for a 9:21 phone's view.
inline constexpr float kSkyScaleX = 2.4f, kSkyScaleY = 3.3f;

// Clouds: one every 2.2 to 4 units of height, so a view holds three to six. Five steps (at least
// 11) always carry the clouds' area past a wall segment (4) and its own height (2): a batch placed
// inside the wall column always meets the next segment, until the area stands above the column.
inline constexpr float kCloudMinStep = 2.2f, kCloudMaxStep = 4.0f;
inline constexpr float kCloudAreaBelowFront = 0;
inline constexpr float kCloudAlpha = 0.8f;

// The background trails the player: a far layer with the sun, and two ranges of hills at the
// start whose copies slide at their parallax against it.
inline constexpr float kFollowRate = 1.2f;  // per second
inline constexpr float kFollowAbove = 2.5f;
inline constexpr float kFollowLimit = 1.2f;  // x range of the far layer
inline constexpr float kFarHillsParallax = 0.7f, kNearHillsParallax = 0.4f;
// Drifting cloud banks over the start: 16-unit strips that repeat every 8 units.
inline constexpr float kBankPeriod = 8.0f;

// Drawing order, behind the play (the sky is at -100).
inline constexpr int kOrderFar = -96, kOrderBank = -92, kOrderFarHills = -88, kOrderNearHills = -84,
                     kOrderCloud = -60;

}  // namespace sky::dressing
