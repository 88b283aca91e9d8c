#pragma once
// The level's walking hazards, as the fairness check reads them. An enemy walks between its two
// direction markers: its harm is a Walking hazard (level.h), which the search meets anywhere on its
// walk, or at the end of the walk that suits the player when the player can wait for it (reach.h).
// Its stomp surface counts as there to land on anywhere along the walk: a stomp can be timed.
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/levelcheck/level.h"

namespace sky {
class GameObject;
class World;
}  // namespace sky

namespace sky::levelcheck {

/// The walks of a scene's enemies, read once.
class Walks {
 public:
  explicit Walks(World& world);
  /// `box` (the world box of a collider on `o`) widened by the walk of the enemy `o` is part of:
  /// the walker itself or something under it. As it is for what does not walk.
  Rect sweep(const GameObject& o, Rect box) const;
  /// A hazard's box: walking with its enemy, or standing.
  void add(const GameObject& o, Rect box, Level& level) const;

 private:
  struct Travel {
    float left = 0, right = 0;  // how far the walker's x may go each way from where it is now
    float speed = 0;
  };
  const Travel* travelOf(const GameObject& o) const;
  std::unordered_map<uint32_t, Travel> travel_;  // by the walker's object index
};

/// "flames" (a fire platform's), "enemies" (under a walking enemy) or "saws" (any other hazard).
const char* hazardKind(const GameObject& hazard);
/// The kinds a check can be told to leave harmless.
const std::vector<std::string>& hazardKinds();
/// Takes the hazards of these kinds out of the scene (deactivated), so the level reads as if they
/// did not harm: what a gap owes to a kind shows by comparison.
void spareHazards(World& world, const std::vector<std::string>& kinds);

}  // namespace sky::levelcheck
