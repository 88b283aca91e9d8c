#pragma once
// What the level checker knows of a level: the boxes the player can bounce on, the boxes that kill
// it, and how the player's body jumps. Read from a live scene, or written by hand in tests.
#include <string>
#include <vector>

namespace sky {
class BoxCollider2D;
class World;
}  // namespace sky

namespace sky::levelcheck {

/// An axis-aligned box in world units.
struct Rect {
  float left = 0, right = 0, bottom = 0, top = 0;
  float centreX() const { return (left + right) / 2; }
};

/// Something that bounces a body landing on its top.
struct Surface {
  Rect box;
  float jumpForce = 10;
  bool once = false;  // gone after one landing: it falls, burns or dies
  std::string name;
};

/// A hazard that walks to and fro between two turning points: an enemy's harm.
struct Walking {
  Rect box;                   // where it stands now
  float left = 0, right = 0;  // how far its x may go either way from here (left <= 0 <= right)
  float speed = 0;            // units/s
  /// Everywhere it may be.
  Rect swept() const { return {box.left + left, box.right + right, box.bottom, box.top}; }
  /// At one end of its walk, with as far as it walks back in `seconds`.
  Rect atEnd(bool rightEnd, float seconds) const {
    const float d = rightEnd ? right : left, back = speed * seconds;
    return {box.left + d - (rightEnd ? back : 0), box.right + d + (rightEnd ? 0 : back), box.bottom, box.top};
  }
};

struct Level {
  std::vector<Surface> surfaces;             // sorted by top
  std::vector<Rect> hazards;                 // sorted by bottom
  std::vector<Walking> walking;              // sorted by bottom
  float wallLeft = -3.1f, wallRight = 3.1f;  // inner faces of the side walls
  float startX = 0, startY = 0;              // the player's object at the start
  /// Sorts the lists as the search needs them.
  void sort();
};

/// The player's jump as the scene sets it up, and the physics the arc follows.
struct Jumper {
  float gravity = -9.81f * 1.55f;  // the world's times the body's scale
  float sideSpeed = 4;             // units/s with the keyboard axis held
  float fallCap = -12;             // the player's step limits falls to this
  float step = 0.02f;
  // Body box and hit area, relative to the object's position.
  float halfWidth = 0.22f, feet = -0.28f;
  float hitHalfWidth = 0.18f, hitBottom = -0.21f, hitTop = 0.21f;
  // Feet down to this far below a top still land (the one-way contact's tolerance), and the skin
  // within which Box2D makes a contact or an overlap.
  float landingTolerance = 0.05f;
  float skin = 0.02f;
  float restGap = 0.01f;  // where the solver leaves feet above the top after a landing
  // The bottom zone's top below the camera, which follows the arc's highest point.
  float deathBelowCamera = 6.0f;
};

/// The world box of a collider, scaled with its object.
Rect worldBox(const BoxCollider2D& box);

/// Reads the level from a scene: surfaces are objects with a solid or one-way box and a behaviour
/// that has a "jumpForce"; once-only are falling and fire platforms and stompable enemies; hazards
/// are the boxes of objects that carry a DeathZone; those of walking enemies are `walking`, and a
/// walking enemy's stomp surface covers its whole walk (see hazards.h). The walls are the "Wall"
/// and "LeftWall" boxes.
Level readLevel(World& world);
/// Reads the jump of the scene's player ("Player_Blue"): its gravity scale, steering speed, body
/// box and hit area. What the scene lacks keeps the defaults.
Jumper readJumper(World& world);

}  // namespace sky::levelcheck
