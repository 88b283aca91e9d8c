#pragma once
// The level's walking hazards as the jump model reads them. An enemy walks between its two direction
// markers: its harm is a Walking hazard (jump_model.h), which a flight meets anywhere on its walk, or
// at the end of the walk that suits the player when the player can wait for it. Its stomp surface
// counts as there to land on anywhere along the walk: a stomp can be timed. A timed read (the bot's)
// keeps where each walker is now and how it walks on, for a flight to meet it where it will be.
#include <cstdint>
#include <utility>
#include <vector>

#include "game/bot/jump_model.h"

namespace sky {
class GameObject;
class World;
}  // namespace sky

namespace sky::bot {

/// The walks of a scene's enemies, read once for each reading of the level.
class Walks {
 public:
  Walks() = default;
  explicit Walks(World& world) { read(world); }
  /// Reads them again, keeping the room its lists have: a bot reads them for every plan.
  void read(World& world);
  /// `box` (the world box of a collider on `o`) widened by the walk of the enemy `o` is part of:
  /// the walker itself or something under it. As it is for what does not walk.
  Rect sweep(const GameObject& o, Rect box) const;
  /// A hazard's box: walking with its enemy, or standing.
  void add(const GameObject& o, Rect box, Level& level) const;
  /// How the enemy `o` is part of walks on from now; no walk for what does not walk.
  Walk pathOf(const GameObject& o) const;
  /// Whether `o` is a walking turtle's shell: its harm is off while its spikes are in, and comes
  /// back when it turns.
  bool comesAndGoes(const GameObject& o) const;

 private:
  struct Travel {
    float left = 0, right = 0;  // how far the walker's x may go each way from where it is now
    float speed = 0;
    Walk path{};  // where it turns, and which way it walks now
  };
  const Travel* travelOf(const GameObject& o) const;
  // A scene has a few walkers at a time: looked up by going through them.
  std::vector<std::pair<uint32_t, Travel>> travel_;  // by the walker's object index
  std::vector<uint32_t> shells_;                     // the shells' object indices
  std::vector<Rect> markers_;                        // one walker's, while it is read
};

}  // namespace sky::bot
