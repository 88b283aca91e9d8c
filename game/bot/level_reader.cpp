#include "game/bot/level_reader.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/common/tags.h"
#include "game/platforms/fire_platform.h"
#include "game/platforms/platform.h"
#include "game/run/death_zones.h"
#include "game/run/player.h"

namespace sky::bot {

namespace {

// The tags the level's templates give coins and power-up pickups.
constexpr const char* kCoinTag = "Coin";
constexpr const char* kPowerUpTag = "Buff";

// Reads one float field of a component by name: where it is.
class FloatField final : public Describer {
 public:
  explicit FloatField(const char* name) : name_(name) {}
  const float* found = nullptr;
  void field(const char* name, float& v) override {
    if (std::strcmp(name, name_) == 0) found = &v;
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

// The first solid (not trigger) box of an object, or the first box at all.
const BoxCollider2D* boxOf(const GameObject& o, bool solid, const std::vector<Component*>& boxes) {
  for (auto& c : o.components())
    if (c->classList() == &boxes)
      if (auto* b = static_cast<const BoxCollider2D*>(c.get()); b->enabled() && b->isTrigger() != solid)
        return b;
  return nullptr;
}

// A moving hazard covers its whole way over the next `seconds`.
Rect swept(Rect r, Vec2 v, float seconds) {
  const float dx = v.x * seconds, dy = v.y * seconds;
  (dx < 0 ? r.left : r.right) += dx;
  (dy < 0 ? r.bottom : r.top) += dy;
  return r;
}

}  // namespace

// One reading: the options, the walks, and the classes the level is told by, found by their
// world lists.
struct LevelReader::Reading {
  const ReadOptions& options;
  const Walks& walks;
  const std::vector<Component*>& boxes;
  const std::vector<Component*>& deathZones;
  const std::vector<Component*>& bodies;
  const std::vector<Component*>& falls;
  const std::vector<Component*>& fires;

  // The velocity of the body that carries the object: its own or its nearest ancestor's.
  Vec2 carriedVelocity(const GameObject& o) const {
    for (const GameObject* at = &o; at; at = at->parent())
      if (const Component* body = firstOf(*at, bodies))
        return static_cast<const Rigidbody2D*>(body)->velocity();
    return {};
  }
  // Falling and fire platforms go after one landing; a stomped enemy dies.
  bool usableOnce(const GameObject& o) const {
    return firstOf(o, falls) || firstOf(o, fires) || o.compareTag(tags::kAnimalEnemy);
  }
};

// A class's "jumpForce" sits at the same place in each of its components: found by describing the
// first one, and read straight from there after.
std::ptrdiff_t LevelReader::bounceOf(Component& c) {
  const std::type_info* cls = &typeid(c);  // the class itself, by pointer: no names compared
  if (auto it = bounceByClass_.find(cls); it != bounceByClass_.end()) return it->second;
  std::ptrdiff_t at = kNoBounce;
  if (c.isBehaviour()) {
    FloatField f("jumpForce");
    c.describe(f);
    if (f.found) at = reinterpret_cast<const char*>(f.found) - reinterpret_cast<const char*>(&c);
  }
  bounceByClass_.emplace(cls, at);
  return at;
}

// The bounce of an object: the "jumpForce" of the first enabled behaviour that has one.
bool LevelReader::jumpForceOf(const GameObject& o, float& force) {
  for (auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (const std::ptrdiff_t at = bounceOf(*c); at != kNoBounce) {
      force = *reinterpret_cast<const float*>(reinterpret_cast<const char*>(c.get()) + at);
      return true;
    }
  }
  return false;
}

// One object of the level: a wall, a hazard, a pickup or a surface.
void LevelReader::readObject(const GameObject& o, const Reading& r, Level& level) {
  if (!o.activeInHierarchy()) return;
  const ReadOptions& options = r.options;
  if (o.compareTag(tags::kWall) || o.compareTag(tags::kLeftWall)) {
    if (const BoxCollider2D* b = boxOf(o, true, r.boxes)) {
      const Rect box = worldBox(*b);
      if (o.compareTag(tags::kWall))
        level.wallRight = std::min(level.wallRight, box.left);
      else
        level.wallLeft = std::max(level.wallLeft, box.right);
    }
    return;
  }
  const float y = o.transform().position().y;
  if (y < options.below || y > options.above) return;
  if (firstOf(o, r.deathZones)) {
    // An enemy walks by its transform, not its body: its walk is read from its markers.
    const Vec2 v = options.sweepSeconds > 0 ? r.carriedVelocity(o) : Vec2{};
    const bool comesBack = options.timed && r.walks.comesAndGoes(o);
    for (auto& c : o.components())
      if (c->classList() == &r.boxes)
        if (auto* b = static_cast<const BoxCollider2D*>(c.get()); b->enabled() || comesBack)
          r.walks.add(o, swept(worldBox(*b), v, options.sweepSeconds), level);
    return;
  }
  if (o.compareTag(kCoinTag) || o.compareTag(kPowerUpTag)) {
    if (const BoxCollider2D* b = boxOf(o, false, r.boxes))
      level.pickups.push_back({worldBox(*b), o.compareTag(kPowerUpTag)});
    return;
  }
  float force = 0;
  if (const BoxCollider2D* b = boxOf(o, true, r.boxes); b && jumpForceOf(o, force)) {
    const Rect box = worldBox(*b);
    level.surfaces.push_back({options.timed ? box : r.walks.sweep(o, box), force, r.usableOnce(o), o.name(),
                              o.compareTag(tags::kAnimalEnemy), options.timed ? r.walks.pathOf(o) : Walk{}});
  }
}

Component* firstOf(const GameObject& o, const std::vector<Component*>& list) {
  for (auto& c : o.components())
    if (c->classList() == &list) return c.get();
  return nullptr;
}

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
  LevelReader().read(world, options, level);
}

void LevelReader::read(World& world, const ReadOptions& options, Level& level) {
  level.surfaces.clear();
  level.hazards.clear();
  level.walking.clear();
  level.pickups.clear();
  level.startX = level.startY = 0;
  walks_.read(world);
  const Reading r{options,
                  walks_,
                  world.componentsOf<BoxCollider2D>(),
                  world.componentsOf<DeathZone>(),
                  world.componentsOf<Rigidbody2D>(),
                  world.componentsOf<FallPlatform>(),
                  world.componentsOf<firePlatform>()};
  level.wallLeft = -std::numeric_limits<float>::infinity();
  level.wallRight = std::numeric_limits<float>::infinity();
  // What the level holds has a box: the world's list of boxes, each object once, not a walk of the
  // whole scene. Its order is no matter: the level is sorted below.
  for (Component* c : r.boxes) {
    GameObject& o = c->gameObject();
    if (firstOf(o, r.boxes) == c) readObject(o, r, level);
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
  if (const Component* body = firstOf(*p, world.componentsOf<Rigidbody2D>()))
    j.gravity = Physics2D::kGravity * static_cast<const Rigidbody2D*>(body)->gravityScale();
  if (const Player* player = p->get<Player>()) {
    j.sideSpeed = player->movement_speed * 10 * j.step;  // the keyboard axis, held
    j.fallCap = Player::kFallCap;
  }
  const auto& boxes = world.componentsOf<BoxCollider2D>();
  if (const BoxCollider2D* b = boxOf(*p, true, boxes)) {
    const Rect r = worldBox(*b);
    j.halfWidth = (r.right - r.left) / 2;
    j.feet = r.bottom - at.y;
  }
  if (GameObject* hit = p->child(0))
    if (const BoxCollider2D* b = boxOf(*hit, false, boxes)) {
      const Rect r = worldBox(*b);
      j.hitHalfWidth = (r.right - r.left) / 2;
      j.hitBottom = r.bottom - at.y;
      j.hitTop = r.top - at.y;
    }
  // The bottom zone's top below the camera it trails.
  for (Component* c : world.componentsOf<PlayerDeath>()) {
    const GameObject& o = c->gameObject();
    if (const auto* box = static_cast<const BoxCollider2D*>(firstOf(o, boxes)))
      j.deathBelowCamera = static_cast<const PlayerDeath*>(c)->belowCamera() -
                           box->size().y * o.transform().lossyScale().y / 2;
  }
  return j;
}

}  // namespace sky::bot
