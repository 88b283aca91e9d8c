#pragma once
// The level's walking hazards as the jump model reads them. An enemy walks between its two direction
// markers: its harm is a Walking hazard (jump_model.h), which a flight meets anywhere on its walk, or
// at the end of the walk that suits the player when the player can wait for it. Its stomp surface
// counts as there to land on anywhere along the walk: a stomp can be timed.
#include <cstdint>
#include <unordered_map>

#include "game/bot/jump_model.h"

namespace sky {
class GameObject;
class World;
}  // namespace sky

namespace sky::bot {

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

}  // namespace sky::bot
