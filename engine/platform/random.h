#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>

namespace sky {

/// Seedable uniform random source with the game's draw conventions: an integer draw over
/// [min, max) excludes the maximum; a float draw over [a, b] includes both ends.
/// Our own generator (xoshiro128**) so a seed gives the same level on every build.
class Random {
 public:
  explicit Random(uint32_t seed = 1) { setSeed(seed); }
  void setSeed(uint32_t seed);

  /// Uniform integer in [min, max); returns min when max <= min.
  int range(int min, int maxExclusive);
  /// Uniform float in [a, b], both ends reachable (a > b draws over [b, a]); takes two next() values.
  float range(float a, float b);
  /// Uniform float in [0, 1].
  float value() { return range(0.0f, 1.0f); }
  uint32_t next();
  /// The point at u in [0, 1] of [a, b]: exactly a at 0 and exactly b at 1.
  static float between(float a, float b, double u);

  /// Tests: the next draws return these values in order (an integer draw takes its value as a
  /// whole number), clamped into each draw's range; then the generator takes over again.
  void script(std::initializer_list<double> values) { script_.insert(script_.end(), values); }
  size_t scriptedLeft() const { return script_.size(); }

 private:
  bool scripted(double& out);
  static float clampInto(float a, float b, double v);
  uint32_t s_[4] = {};
  std::deque<double> script_;
};

}  // namespace sky
