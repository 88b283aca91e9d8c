#pragma once
// The level's hazards by kind, so a check can leave one kind harmless and show what a gap owes it.
#include <string>
#include <vector>

#include "tools/levelcheck/level.h"

namespace sky {
class GameObject;
class World;
}  // namespace sky

namespace sky::levelcheck {

/// "flames" (a fire platform's), "enemies" (under a walking enemy) or "saws" (any other hazard).
const char* hazardKind(const GameObject& hazard);
/// The kinds a check can be told to leave harmless.
const std::vector<std::string>& hazardKinds();
/// Takes the hazards of these kinds out of the scene (deactivated), so the level reads as if they
/// did not harm: what a gap owes to a kind shows by comparison.
void spareHazards(World& world, const std::vector<std::string>& kinds);
/// Coins and power-ups whose trigger box overlaps a deadly box (a walker's anywhere on its walk):
/// taking them would kill.
int pickupsInHarm(const bot::Level& level);

}  // namespace sky::levelcheck
