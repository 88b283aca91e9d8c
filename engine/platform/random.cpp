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
  if (double v; scripted(v)) return clampInto(a, b, v);
  // 53 random bits over [0, 2^53 - 1]: both 0 and 1 come up, and the mix is done in double so
  // u = 1 lands exactly on b (single precision stops one step short for many pairs).
  const uint64_t high = next() >> 5;  // two statements: the order of the draws is fixed
  const uint64_t low = next() >> 6;
  const uint64_t bits = (high << 26) | low;
  return between(a, b, double(bits) / double((uint64_t(1) << 53) - 1));
}

float Random::between(float a, float b, double u) {
  if (u >= 1) return clampInto(a, b, b);  // exact ends, whatever the rounding of far-apart bounds
  if (!(u > 0)) return clampInto(a, b, a);
  return clampInto(a, b, double(a) + (double(b) - double(a)) * u);
}

float Random::clampInto(float a, float b, double v) {
  const float lo = a < b ? a : b, hi = a < b ? b : a;
  const float f = float(v);
  if (!(f >= lo)) return lo;  // also a NaN
  return f > hi ? hi : f;
}

}  // namespace sky
