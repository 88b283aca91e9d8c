#include "game/run/death_zones.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/physics/box_collider.h"
#include "game/common/tags.h"

namespace sky {

namespace {

// Both kinds of death zone take the same references on start.
template <class Zone>
void linkPlayer(Zone& zone) {
  // Both lookups replace whatever references the zone held before.
  World& world = zone.engine().world();
  zone.player = ObjectRef(world.findWithTag(tags::kPlayer));
  zone.death_panel = ObjectRef(world.findWithTag(tags::kDeathPanel));
  // Cleared first, so that without a tagged player both references end up empty and `kill` does
  // nothing.
  zone.m_Animator = Ref<Animator>();
  zone.player_controller = Ref<Player>();
  if (GameObject* p = zone.player.get()) {
    zone.m_Animator = p->get<Animator>();
    zone.player_controller = p->get<Player>();
  }
}

// Marks the player dead and starts its hit animation.
void kill(Ref<Animator>& animator, Ref<Player>& controller) {
  if (Animator* a = animator.get()) a->setEnabled(true);
  // Only the flag is set here; the score, panel and sounds follow in the player's next physics
  // step. Repeated calls write the same values.
  if (Player* p = controller.get()) p->deadth = true;
  if (Animator* a = animator.get()) a->setBool(params::kPlayerHit, true);
}

}  // namespace

// ---- DeathZone ----

void DeathZone::onStart() { linkPlayer(*this); }

void DeathZone::onTriggerEnter(Collider2D& other) {
  if (!other.gameObject().compareTag(tags::kDeathPlayerZone)) return;
  Player* p = player_controller.get();
  // Invulnerability is tested before anything is written, so a harmless touch leaves
  // `is_collision` false too.
  if (!p || p->noDamage) return;
  kill(m_Animator, player_controller);
  is_collision = true;
}

// ---- PlayerDeath ----

void PlayerDeath::onStart() { linkPlayer(*this); }

void PlayerDeath::onFrame() {
  followView();
  counter += deltaTime();
  if (counter > 1) {
    if (GameObject* cam = camera.get()) {
      const Vec3 c = cam->transform().position();
      placedBelow_ = belowCamera();
      gameObject().transform().setPosition({c.x, c.y - placedBelow_, 0});
    }
    counter = 0;
  }
  catchStray();
}

const Camera* PlayerDeath::view() const {
  const GameObject* cam = camera.get();
  return cam ? cam->get<Camera>() : nullptr;
}

// The view's half-height beyond the laid-out screen's, computed as the lens is fitted to that
// screen, so 1080 × 1920 gives exactly 6.5.
float PlayerDeath::belowCamera() const {
  const Camera* c = view();
  if (!c) return kBelowCamera;
  const float laidOut = ((c->usableColumnWidth() * kLaidOutHeight) / kLaidOutWidth) * 0.5f;
  return kBelowCamera + (c->usableSize() - laidOut);
}

// A screen that turns or resizes moves the view's bottom edge at once: the zone keeps its distance
// from it between its jumps.
void PlayerDeath::followView() {
  const float below = belowCamera();
  if (below == placedBelow_) return;
  Vec3 at = gameObject().transform().position();
  at.y -= below - placedBelow_;
  gameObject().transform().setPosition(at);
  placedBelow_ = below;
}

// Nothing holds a player that got past the walls or below the zone: it dies there, so every run
// ends.
void PlayerDeath::catchStray() {
  const GameObject* p = player.get();
  const GameObject* cam = camera.get();
  const Player* controller = player_controller.get();
  if (!p || !cam || !controller || controller->deadth) return;
  const Vec3 at = p->transform().position();
  const float zoneTop = gameObject().transform().position().y;
  const bool out = std::fabs(at.x - cam->transform().position().x) > columnHalfWidth || at.y < zoneTop;
  outside_ = out ? outside_ + deltaTime() : 0;
  if (outside_ > kOutsideSeconds) die();
}

void PlayerDeath::die() {
  kill(m_Animator, player_controller);
  is_collision = true;
}

void PlayerDeath::onTriggerEnter(Collider2D& other) {
  if (!other.gameObject().compareTag(tags::kDeathPlayerZone)) return;
  die();
}

// ---- DeathPlatformZone ----

namespace {

struct Span {
  float low = 0, high = 0;
};

// World y range of a box collider, axis-aligned and scaled with its object.
std::optional<Span> ySpan(const Collider2D& collider) {
  // Other collider shapes have no span, which makes `recycleWall` move them without stepping the
  // marker.
  const auto* box = dynamic_cast<const BoxCollider2D*>(&collider);
  if (!box) return std::nullopt;
  const Transform& t = box->gameObject().transform();
  // The absolute value keeps `low` below `high` for an object with a negative scale.
  const float scale = std::fabs(t.lossyScale().y);
  // Position 10, offset 1, size 4 and scale 2 give a centre of 12 and a half height of 4, so a
  // span of 8 to 16.
  const float centre = t.position().y + box->offset().y * scale;
  const float half = box->size().y * scale / 2;
  return Span{centre - half, centre + half};
}

}  // namespace

float DeathPlatformZone::line() const {
  const BoxCollider2D* box = gameObject().get<BoxCollider2D>();
  // Nothing lies below minus infinity, so without a box no waiting object is destroyed and no
  // marker skips ahead.
  if (!box) return -std::numeric_limits<float>::infinity();
  // The argument is a box already, so the cast inside `ySpan` succeeds and the optional holds a
  // value.
  return ySpan(*box)->high;
}

void DeathPlatformZone::onLoad() { spared_.reserve(kSparedRoom); }

// Spared objects that entered: once the spare ends, those still below the line go.
void DeathPlatformZone::onPhysicsStep() {
  // Returning true drops the entry. Objects already gone or going are dropped without a second
  // destroy, and those still spared stay for the next step.
  std::erase_if(spared_, [&](const ObjectRef& ref) {
    GameObject* o = ref.get();
    if (!o || o->destroyRequested()) return true;
    if (C_SpareFromRecycling::spares(*o)) return false;
    // An object that has risen to the line or above it is forgotten, not destroyed; it has to
    // enter again to be taken.
    if (o->transform().position().y < line()) destroy(ref);
    return true;
  });
}

void DeathPlatformZone::onTriggerEnter(Collider2D& other) {
  GameObject& entering = other.gameObject();
  // The wall and player tags must be tested before the final branch, which destroys whatever
  // reaches it.
  if (entering.compareTag(tags::kLeftWall))
    recycleWall(entering, other, next_left_wall);
  else if (entering.compareTag(tags::kWall))
    recycleWall(entering, other, next_wall);
  else if (entering.compareTag(tags::kPlayer) || entering.compareTag(tags::kDeathPlayerZone))
    return;
  else
    take(entering);
}

// The segment goes to the marker and the marker steps up by the segment's height. When the area
// outran the whole column (a jump taller than it), the marker first skips the places below the
// line, so the column comes back unbroken above it.
void DeathPlatformZone::recycleWall(GameObject& segment, const Collider2D& collider,
                                    const ObjectRef& marker) {
  GameObject* m = marker.get();
  // Without a marker the segment stays where it is.
  if (!m) return;
  const Vec3 at = m->transform().position();
  float y = at.y;
  float height = 0;
  if (const std::optional<Span> span = ySpan(collider)) {
    height = span->high - span->low;
    // Where the segment's lower edge would be if the segment were placed at the marker, allowing
    // for a pivot away from the box's centre.
    const float bottom = y - (segment.transform().position().y - span->low);
    const float limit = line();
    // Rounding up to whole heights keeps the segment on the column's grid. With the marker at 10,
    // height 4, bottom 8 and limit 17, (17 − 8) / 4 = 2.25 becomes 3, so y is 22 and the bottom
    // 20.
    if (height > 0 && bottom < limit) y += std::ceil((limit - bottom) / height) * height;
    // Falls back to the marker's own place if the skip overflowed or the line was infinite.
    if (!std::isfinite(y)) y = at.y;
  }
  segment.transform().setPosition({at.x, y, 0});
  // The next segment is stacked directly on this one. A height of 0 leaves the marker's y equal to
  // the segment's.
  m->transform().setPosition({at.x, y + height, at.z});
}

void DeathPlatformZone::take(GameObject& entering) {
  // The search before adding keeps one entry per object, however many times it enters while
  // spared.
  ObjectRef ref(entering);
  if (!C_SpareFromRecycling::spares(entering))
    destroy(ref);
  else if (std::find(spared_.begin(), spared_.end(), ref) == spared_.end())
    spared_.push_back(ref);
}

// ---- C_SpareFromRecycling ----

bool C_SpareFromRecycling::spares(const GameObject& object) {
  // Starts at the object itself and climbs to the root; a disabled component does not stop the
  // climb, so an enabled one further up still spares it.
  for (const GameObject* o = &object; o; o = o->parent())
    if (const auto* s = o->get<C_SpareFromRecycling>(); s && s->enabled()) return true;
  return false;
}

}  // namespace sky
