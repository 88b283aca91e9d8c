#pragma once
// Reads the jump model's view of a live scene: what the level holds and how the player jumps.
#include <cstddef>
#include <limits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "game/bot/jump_model.h"
#include "game/bot/walks.h"

namespace sky {
class BoxCollider2D;
class Component;
class GameObject;
class World;
}  // namespace sky

namespace sky::bot {

/// What readLevel() takes in beside the whole-scene defaults.
struct ReadOptions {
  // Only objects whose position lies in this band of heights (walls aside).
  float below = -std::numeric_limits<float>::infinity();
  float above = std::numeric_limits<float>::infinity();
  // A hazard carried by a moving body is stretched along its way over this many seconds.
  float sweepSeconds = 0;
  // Walking enemies' harm is read as `walking` (walks.h). Untimed, their backs are surfaces that
  // cover the whole walk. Timed, the backs are where they are now, and walkers carry how they walk
  // on (a turtle's shell counts while its spikes are in too: they come out when it turns), for
  // flights timed from this reading to meet them where they will be.
  bool timed = false;
};

/// The world box of a collider, scaled with its object.
Rect worldBox(const BoxCollider2D& box);
/// The first component of `o` of exactly the class whose world list is `list`
/// (World::componentsOf): told apart by the list, with no type compares.
Component* firstOf(const GameObject& o, const std::vector<Component*>& list);

/// Reads the level from a scene: surfaces are objects with a solid or one-way box and a behaviour
/// that has a "jumpForce"; once-only are falling and fire platforms and stompable enemies; hazards
/// are the boxes of objects that carry a DeathZone; pickups are the trigger boxes of coins and
/// power-ups. The walls are the "Wall" and "LeftWall" boxes.
Level readLevel(World& world, const ReadOptions& options = {});
/// The same into `level`, keeping the room its lists have.
void readLevel(World& world, const ReadOptions& options, Level& level);
/// Reads the level as readLevel() does, again and again: a bot reads it for every plan. Keeps the
/// room its lists take, and learns once for each class of behaviour where its "jumpForce" is.
class LevelReader {
 public:
  void read(World& world, const ReadOptions& options, Level& level);

 private:
  struct Reading;
  void readObject(const GameObject& o, const Reading& r, Level& level);
  bool jumpForceOf(const GameObject& o, float& force);
  /// Where a class keeps its "jumpForce", from the start of the component; kNoBounce: nowhere
  /// (or it is no behaviour).
  static constexpr std::ptrdiff_t kNoBounce = -1;
  std::ptrdiff_t bounceOf(Component& c);

  Walks walks_;
  std::unordered_map<const std::type_info*, std::ptrdiff_t> bounceByClass_;
};

/// Reads the jump of the scene's player ("Player_Blue"): its gravity scale, steering speed, body
/// box and hit area. What the scene lacks keeps the defaults.
Jumper readJumper(World& world);

}  // namespace sky::bot
