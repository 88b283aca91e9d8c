#pragma once
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace sky {

/// Build index 3, reached only by asking for it: the hopping character on its floor, the four
/// animations and the laser turret, played on the digit keys 1 to 6, each action with the next
/// sound of its own list.
void buildShowcaseScene(Engine& engine);

/// The thirty clips of one of the showcase's sound lists: "<base>_00" … "<base>_29".
std::vector<std::string> showcaseSounds(const std::string& base);

}  // namespace sky
