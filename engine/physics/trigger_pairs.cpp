#include "engine/physics/trigger_pairs.h"

#include <iterator>

namespace sky {

bool TriggerPairs::enter(uint32_t a, uint32_t b, Source source) {
  Pair& pair = pairs_[key(a, b)];
  const bool entry = pair.sources == 0;
  pair.sources |= source;
  return entry;
}

void TriggerPairs::leave(uint32_t a, uint32_t b, Source source) {
  auto it = pairs_.find(key(a, b));
  if (it == pairs_.end()) return;
  it->second.sources &= uint8_t(~source);
  if (it->second.sources == 0) pairs_.erase(it);
}

bool TriggerPairs::seen(uint32_t a, uint32_t b, uint32_t sweep) {
  Pair& pair = pairs_[key(a, b)];
  const bool entry = pair.sources == 0;
  pair.sources |= kOverlap;
  pair.sweep = sweep;
  overlapPairs_ = true;
  return entry;
}

void TriggerPairs::endSweep(uint32_t sweep) {
  if (!overlapPairs_) return;
  overlapPairs_ = false;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Pair& pair = it->second;
    if ((pair.sources & kOverlap) && pair.sweep != sweep) pair.sources &= uint8_t(~kOverlap);
    if (pair.sources & kOverlap) overlapPairs_ = true;
    it = pair.sources == 0 ? pairs_.erase(it) : std::next(it);
  }
}

void TriggerPairs::forget(uint32_t id) {
  std::erase_if(pairs_, [id](const auto& entry) {
    return uint32_t(entry.first >> 32) == id || uint32_t(entry.first) == id;
  });
}

}  // namespace sky
