#include "game/bot/level_reader.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/bot/walks.h"
#include "game/common/tags.h"
#include "game/run/death_zones.h"
#include "game/run/player.h"

namespace sky::bot {

namespace {

// The tags the level's templates give coins and power-up pickups.
constexpr const char* kCoinTag = "Coin";
constexpr const char* kPowerUpTag = "Buff";

// Reads one float field of a component by name.
class FloatField final : public Describer {
 public:
  explicit FloatField(const char* name) : name_(name) {}
  bool found = false;
  float read = 0;
  void field(const char* name, float& v) override {
    if (std::strcmp(name, name_) == 0) found = true, read = v;
  }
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

// A box collider, told by its exact class (nothing derives from it): no failing casts.
const BoxCollider2D* asBox(const Component& c) {
  return typeid(c) == typeid(BoxCollider2D) ? static_cast<const BoxCollider2D*>(&c) : nullptr;
}

// The first solid (not trigger) box of an object, or the first box at all.
const BoxCollider2D* boxOf(const GameObject& o, bool solid) {
  for (auto& c : o.components())
    if (auto* b = asBox(*c); b && b->enabled() && b->isTrigger() != solid) return b;
  return nullptr;
}

// The velocity of the body that carries the object: its own or its nearest ancestor's.
Vec2 carriedVelocity(const GameObject& o) {
  for (const GameObject* at = &o; at; at = at->parent())
    if (const Rigidbody2D* body = at->get<Rigidbody2D>()) return body->velocity();
  return {};
}

// A moving hazard covers its whole way over the next `seconds`.
Rect swept(Rect r, Vec2 v, float seconds) {
  const float dx = v.x * seconds, dy = v.y * seconds;
  (dx < 0 ? r.left : r.right) += dx;
  (dy < 0 ? r.bottom : r.top) += dy;
  return r;
}

// One object of the level: a wall, a hazard, a pickup or a surface.
void readObject(const GameObject& o, const ReadOptions& options, const Walks& walks, Level& level) {
  if (!o.activeInHierarchy()) return;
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
  const float y = o.transform().position().y;
  if (y < options.below || y > options.above) return;
  if (o.get<DeathZone>()) {
    // An enemy walks by its transform, not its body: its walk is read from its markers.
    const Vec2 v = options.sweepSeconds > 0 ? carriedVelocity(o) : Vec2{};
    const bool comesBack = options.timed && walks.comesAndGoes(o);
    for (auto& c : o.components())
      if (auto* b = asBox(*c); b && (b->enabled() || comesBack))
        walks.add(o, swept(worldBox(*b), v, options.sweepSeconds), level);
    return;
  }
  if (o.compareTag(kCoinTag) || o.compareTag(kPowerUpTag)) {
    if (const BoxCollider2D* b = boxOf(o, false))
      level.pickups.push_back({worldBox(*b), o.compareTag(kPowerUpTag)});
    return;
  }
  float force = 0;
  if (const BoxCollider2D* b = boxOf(o, true); b && jumpForceOf(o, force)) {
    const Rect box = worldBox(*b);
    level.surfaces.push_back({options.timed ? box : walks.sweep(o, box), force, usableOnce(o), o.name(),
                              o.compareTag(tags::kAnimalEnemy), options.timed ? walks.pathOf(o) : Walk{}});
  }
}

}  // namespace

Rect worldBox(const BoxCollider2D& box) {
  const Transform& t = box.gameObject().transform();
  const Vec3 scale = t.lossyScale();
  const Vec3 at = t.position();
  const float cx = at.x + box.offset().x * scale.x, cy = at.y + box.offset().y * scale.y;
  const float hw = std::fabs(box.size().x * scale.x) / 2, hh = std::fabs(box.size().y * scale.y) / 2;
  return {cx - hw, cx + hw, cy - hh, cy + hh};
}

Level readLevel(World& world, const ReadOptions& options) {
  Level level;
  readLevel(world, options, level);
  return level;
}

void readLevel(World& world, const ReadOptions& options, Level& level) {
  level.surfaces.clear();
  level.hazards.clear();
  level.walking.clear();
  level.pickups.clear();
  level.startX = level.startY = 0;
  const Walks walks(world);
  level.wallLeft = -std::numeric_limits<float>::infinity();
  level.wallRight = std::numeric_limits<float>::infinity();
  // What the level holds has a box: the world's list of boxes, each object once, not a walk of the
  // whole scene. Its order is no matter: the level is sorted below.
  for (Component* c : world.componentsOf<BoxCollider2D>()) {
    GameObject& o = c->gameObject();
    if (o.get<BoxCollider2D>() == c) readObject(o, options, walks, level);
  }
  if (GameObject* p = world.find(tags::kPlayerName, true)) {
    level.startX = p->transform().position().x;
    level.startY = p->transform().position().y;
  }
  level.sort();
}

Jumper readJumper(World& world) {
  Jumper j;
  j.step = float(Time::kFixedStep);
  GameObject* p = world.find(tags::kPlayerName, true);
  if (!p) return j;
  const Vec3 at = p->transform().position();
  if (const Rigidbody2D* body = p->get<Rigidbody2D>()) j.gravity = Physics2D::kGravity * body->gravityScale();
  if (const Player* player = p->get<Player>()) {
    j.sideSpeed = player->movement_speed * 10 * j.step;  // the keyboard axis, held
    j.fallCap = Player::kFallCap;
  }
  if (const BoxCollider2D* b = boxOf(*p, true)) {
    const Rect r = worldBox(*b);
    j.halfWidth = (r.right - r.left) / 2;
    j.feet = r.bottom - at.y;
  }
  if (GameObject* hit = p->child(0))
    if (const BoxCollider2D* b = boxOf(*hit, false)) {
      const Rect r = worldBox(*b);
      j.hitHalfWidth = (r.right - r.left) / 2;
      j.hitBottom = r.bottom - at.y;
      j.hitTop = r.top - at.y;
    }
  // The bottom zone's top below the camera it trails.
  for (Component* c : world.componentsOf<PlayerDeath>()) {
    const GameObject& o = c->gameObject();
    if (const BoxCollider2D* box = o.get<BoxCollider2D>())
      j.deathBelowCamera = static_cast<const PlayerDeath*>(c)->belowCamera() -
                           box->size().y * o.transform().lossyScale().y / 2;
  }
  return j;
}

}  // namespace sky::bot
