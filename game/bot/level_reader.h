#pragma once
// Reads the jump model's view of a live scene: what the level holds and how the player jumps.
#include <limits>

#include "game/bot/jump_model.h"

namespace sky {
class BoxCollider2D;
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

/// Reads the level from a scene: surfaces are objects with a solid or one-way box and a behaviour
/// that has a "jumpForce"; once-only are falling and fire platforms and stompable enemies; hazards
/// are the boxes of objects that carry a DeathZone; pickups are the trigger boxes of coins and
/// power-ups. The walls are the "Wall" and "LeftWall" boxes.
Level readLevel(World& world, const ReadOptions& options = {});
/// The same into `level`, keeping the room its lists have.
void readLevel(World& world, const ReadOptions& options, Level& level);
/// Reads the jump of the scene's player ("Player_Blue"): its gravity scale, steering speed, body
/// box and hit area. What the scene lacks keeps the defaults.
Jumper readJumper(World& world);

}  // namespace sky::bot
