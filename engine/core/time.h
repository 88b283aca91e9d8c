#pragma once
#include <cstdint>

namespace sky {

/// The time service. Game code reads it; only the loop and the time-scale setter write it.
struct Time {
  static constexpr double kFixedStep = 0.02;      // seconds of scaled time per physics step
  static constexpr double kMaxFrame = 1.0 / 3.0;  // a longer real frame counts as this long
  static constexpr float kMaxTimeScale = 100.0f;

  /// 1 normal, 0 frozen; negative or non-finite values clamp to 0.
  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale);

  /// Scaled frame time in frame handlers, the step length inside a physics step.
  float deltaTime = 0;
  /// Scaled time of the current frame.
  float frameDelta = 0;
  /// Real time of the current frame, after the clamp.
  float unscaledDelta = 0;
  /// Game time: scaled seconds since the game started.
  double time = 0;
  /// Real seconds since the engine started (monotonic).
  double realTime = 0;
  uint64_t frameCount = 0;
  uint64_t stepCount = 0;
  bool inPhysicsStep = false;

 private:
  float timeScale_ = 1;
};

}  // namespace sky
