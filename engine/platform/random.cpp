#include "engine/platform/random.h"

namespace sky {

namespace {
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
uint32_t splitmix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return uint32_t((z ^ (z >> 31)) >> 16);
}
}  // namespace

void Random::setSeed(uint32_t seed) {
  uint64_t state = seed;
  for (auto& s : s_) s = splitmix(state);
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::next() {
  const uint32_t result = rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

bool Random::scripted(double& out) {
  if (script_.empty()) return false;
  out = script_.front();
  script_.pop_front();
  return true;
}

int Random::range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  if (double v; scripted(v)) return v < min ? min : v >= maxExclusive ? maxExclusive - 1 : int(v);
  const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(min));
  // Rejection keeps every value equally likely.
  const uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
  uint64_t r;
  do r = next();
  while (r >= limit);
  return int(int64_t(min) + int64_t(r % span));
}

float Random::range(float a, float b) {
  if (double v; scripted(v)) {
    const float lo = a < b ? a : b, hi = a < b ? b : a;
    return float(v) < lo ? lo : float(v) > hi ? hi : float(v);
  }
  // 24 random bits over [0, 2^24 - 1] so both 0 and 1 come up.
  const float u = float(next() >> 8) / float((1u << 24) - 1);
  const float v = a + (b - a) * u;
  if (v < (a < b ? a : b)) return a < b ? a : b;
  if (v > (a < b ? b : a)) return a < b ? b : a;
  return v;
}

}  // namespace sky
