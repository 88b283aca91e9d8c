#include "engine/physics/trigger_pairs.h"

namespace sky {

bool TriggerPairs::seen(uint32_t a, uint32_t b, uint32_t sweep) {
  const auto [it, entry] = pairs_.try_emplace(key(a, b), sweep);
  it->second = sweep;
  return entry;
}

void TriggerPairs::endSweep(uint32_t sweep) {
  std::erase_if(pairs_, [sweep](const auto& pair) { return pair.second != sweep; });
}

void TriggerPairs::forget(uint32_t id) {
  std::erase_if(pairs_, [id](const auto& pair) {
    return uint32_t(pair.first >> 32) == id || uint32_t(pair.first) == id;
  });
}

}  // namespace sky
