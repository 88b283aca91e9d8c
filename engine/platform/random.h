#pragma once
#include <cstdint>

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
  /// Uniform float in [a, b], both ends reachable.
  float range(float a, float b);
  /// Uniform float in [0, 1].
  float value() { return range(0.0f, 1.0f); }
  uint32_t next();

 private:
  uint32_t s_[4] = {};
};

}  // namespace sky
