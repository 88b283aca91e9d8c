/*
 * Turns a loaded scene into plain numbers for the jump model: surfaces with their bounce, hazards,
 * side walls, the start, and the player's body and motion. readLevel files an active object as
 * wall, hazard or surface, and the first that fits wins. readJumper measures the player relative
 * to its own position. Both take their boxes through boxOf and worldBox, so they share one idea of
 * size in world units.
 */
#include "tools/levelcheck/level.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/common/tags.h"
#include "game/run/death_zones.h"
#include "game/run/player.h"
#include "tools/levelcheck/hazards.h"

namespace sky::levelcheck {

namespace {

// Reads one float field of a component by name.
class FloatField final : public Describer {
 public:
  // Keeps the pointer and not a copy, so the name must outlive the object; a string literal does.
  explicit FloatField(const char* name) : name_(name) {}
  bool found = false;
  float read = 0;
  void field(const char* name, float& v) override {
    if (std::strcmp(name, name_) == 0) found = true, read = v;
  }
  // Fields of other types are passed over, so an int with the wanted name does not count as found.
  void field(const char*, bool&) override {}
  void field(const char*, int&) override {}
  void field(const char*, std::string&) override {}
  void field(const char*, Vec3&) override {}
  void value(const char*, const FieldValue&) override {}
  using Describer::field;

 private:
  const char* name_;
};

// The bounce of an object: the "jumpForce" of the first behaviour that has one.
bool jumpForceOf(const GameObject& o, float& force) {
  // Disabled components are skipped. `force` is written only when the result is true.
  for (auto& c : o.components()) {
    if (!c->isBehaviour() || !c->enabled()) continue;
    FloatField f("jumpForce");
    c->describe(f);
    if (f.found) {
      force = f.read;
      return true;
    }
  }
  return false;
}

// Compares the exact type name as text, so a component can be recognised without including its
// class.
bool hasComponent(const GameObject& o, const char* typeName) {
  for (auto& c : o.components())
    if (std::strcmp(c->typeName(), typeName) == 0) return true;
  return false;
}

// Falling and fire platforms go after one landing; a stomped enemy dies.
bool usableOnce(const GameObject& o) {
  return hasComponent(o, "FallPlatform") || hasComponent(o, "firePlatform") ||
         o.compareTag(tags::kAnimalEnemy);
}

// The first solid (not trigger) box of an object, or the first box at all.
const BoxCollider2D* boxOf(const GameObject& o, bool solid) {
  // `solid` true gives the first enabled box that is not a trigger, false the first enabled
  // trigger. The result is null when there is no such box.
  for (auto& c : o.components())
    if (auto* b = dynamic_cast<const BoxCollider2D*>(c.get()); b && b->enabled() && b->isTrigger() != solid)
      return b;
  return nullptr;
}

}  // namespace

Rect worldBox(const BoxCollider2D& box) {
  const Transform& t = box.gameObject().transform();
  const Vec3 scale = t.lossyScale();
  const Vec3 at = t.position();
  const float cx = at.x + box.offset().x * scale.x, cy = at.y + box.offset().y * scale.y;
  // fabs keeps left below right on a mirrored object. At x 2 with scale -2, offset 0.5 and size 1,
  // the centre is 1 and the half width 1, so the box runs from 0 to 2. Rotation is not taken into
  // account.
  const float hw = std::fabs(box.size().x * scale.x) / 2, hh = std::fabs(box.size().y * scale.y) / 2;
  return {cx - hw, cx + hw, cy - hh, cy + hh};
}

void Level::sort() {
  // Surfaces are ordered by the edge one lands on, hazards and walkers by the edge that is met
  // first from below.
  std::sort(surfaces.begin(), surfaces.end(),
            [](const Surface& a, const Surface& b) { return a.box.top < b.box.top; });
  std::sort(hazards.begin(), hazards.end(), [](const Rect& a, const Rect& b) { return a.bottom < b.bottom; });
  std::sort(walking.begin(), walking.end(),
            [](const Walking& a, const Walking& b) { return a.box.bottom < b.box.bottom; });
}

Level readLevel(World& world) {
  Level level;
  const Walks walks(world);
  // Starting at infinity lets min and max below work from the first segment on, and leaves a side
  // open when it has no wall.
  level.wallLeft = -std::numeric_limits<float>::infinity();
  level.wallRight = std::numeric_limits<float>::infinity();
  world.forEach([&](GameObject& o) {
    if (!o.activeInHierarchy()) return;
    // Walls come in segments, and the innermost edge counts: right segments starting at 5.2 and
    // 5.0 give 5.0. The return keeps a wall from being read as a surface too.
    if (o.compareTag(tags::kWall) || o.compareTag(tags::kLeftWall)) {
      if (const BoxCollider2D* b = boxOf(o, true)) {
        const Rect r = worldBox(*b);
        if (o.compareTag(tags::kWall))
          level.wallRight = std::min(level.wallRight, r.left);
        else
          level.wallLeft = std::max(level.wallLeft, r.right);
      }
      return;
    }
    // Every enabled box counts here, trigger or solid, and a death zone is not a surface even if
    // it has a jumpForce.
    if (o.get<DeathZone>()) {
      for (auto& c : o.components())
        if (auto* b = dynamic_cast<const BoxCollider2D*>(c.get()); b && b->enabled())
          walks.add(o, worldBox(*b), level);
      return;
    }
    float force = 0;
    // A surface needs both a solid box and a bounce; an object with only one of them is left out.
    if (const BoxCollider2D* b = boxOf(o, true); b && jumpForceOf(o, force))
      level.surfaces.push_back({walks.sweep(o, worldBox(*b)), force, usableOnce(o), o.name()});
  });
  if (GameObject* p = world.find(tags::kPlayerName, true)) {
    level.startX = p->transform().position().x;
    level.startY = p->transform().position().y;
  }
  level.sort();
  return level;
}

Jumper readJumper(World& world) {
  Jumper j;
  j.step = float(Time::kFixedStep);
  GameObject* p = world.find(tags::kPlayerName, true);
  // Without a player only the step is filled in and the rest keeps its defaults.
  if (!p) return j;
  const Vec3 at = p->transform().position();
  if (const Rigidbody2D* body = p->get<Rigidbody2D>()) j.gravity = Physics2D::kGravity * body->gravityScale();
  if (const Player* player = p->get<Player>()) {
    // With a step of 0.02, for example, a movement_speed of 20 would give 20 * 10 * 0.02 = 4.
    j.sideSpeed = player->movement_speed * 10 * j.step;  // the keyboard axis, held
    j.fallCap = Player::kFallCap;
  }
  if (const BoxCollider2D* b = boxOf(*p, true)) {
    const Rect r = worldBox(*b);
    j.halfWidth = (r.right - r.left) / 2;
    // Stored relative to the player's position: a bottom at 1.5 with the player at 2 gives -0.5,
    // to be added to a later position.
    j.feet = r.bottom - at.y;
  }
  // The first child's trigger box is measured apart from the solid box above, but still relative
  // to the player and not to the child.
  if (GameObject* hit = p->child(0))
    if (const BoxCollider2D* b = boxOf(*hit, false)) {
      const Rect r = worldBox(*b);
      j.hitHalfWidth = (r.right - r.left) / 2;
      j.hitBottom = r.bottom - at.y;
      j.hitTop = r.top - at.y;
    }
  return j;
}

}  // namespace sky::levelcheck
