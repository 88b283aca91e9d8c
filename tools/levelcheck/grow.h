#pragma once
// Grows the run scene's level with its own spawner in a headless engine.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/levelcheck/level.h"

namespace sky::levelcheck {

struct Grown {
  Level level;
  Jumper jumper;
  std::string error;  // the scene's fault, when it would not load
};

/// Loads the run scene with the random source seeded by `seed` and a stored best score that picks
/// rule set A or B, then lets the spawner place batches until its front passes `height`. Hazards
/// of the `harmless` kinds (hazards.h) are left out.
Grown growLevel(uint32_t seed, bool ruleSetB, float height, const std::vector<std::string>& harmless = {});

}  // namespace sky::levelcheck
