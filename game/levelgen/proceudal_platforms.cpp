#include "game/levelgen/proceudal_platforms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/run/death_zones.h"

namespace sky {

void proceudal_platforms::onStart() {
  recent_.reserve(kRecent);
  takeables_.reserve(kRecent);
  for (int i = 0; i < kStartSteps; ++i) mainStep(true);
  demo = engine().store().getFloat(keys::kPlayerScore, 0.0f) <= kRuleSetBAbove;
}

void proceudal_platforms::onTriggerEnter(Collider2D& other) {
  GameObject& o = other.gameObject();
  if (!o.compareTag(tags::kLeftWall) && !o.compareTag(tags::kWall)) return;
  for (int i = 0; i < kWallSteps; ++i) mainStep(demo);
}

// The height draw comes before the x draw.
void proceudal_platforms::mainStep(bool ruleSetA) {
  spawnPos.y += engine().random().range(minY, maxY);
  spawnPos.x = drawX();
  if (ruleSetA)
    InstiantePlatform(spawnPos);
  else
    InstiantePlatformSecond(spawnPos);
  keepTakeablesClear();
}

float proceudal_platforms::drawX() { return engine().random().range(-levelWidth, levelWidth); }

void proceudal_platforms::place(const Template& tpl, Vec3 p) {
  lastPlaced_ = engine().instantiate(tpl, p);
  remember(recent_, lastPlaced_);
}

void proceudal_platforms::plain(Vec3 p) {
  place(prefab, p);
  coinChance(p);
}

void proceudal_platforms::coinChance(Vec3 p) {
  if (engine().random().range(0, 4) == 1) placeTakeable(coin_, {p.x, p.y + 0.4f, p.z});
}

void proceudal_platforms::placeTakeable(const Template& tpl, Vec3 p) {
  place(tpl, p);
  remember(takeables_, lastPlaced_);
}

void proceudal_platforms::remember(std::vector<ObjectRef>& list, ObjectRef o) {
  if (!o) return;
  if (list.size() >= kRecent) list.erase(list.begin());
  list.push_back(o);
}

namespace {

struct Box {
  float left, right, bottom, top;
  bool overlaps(const Box& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
};

// The world box of an object's first box collider.
std::optional<Box> boxOf(const GameObject& o) {
  const BoxCollider2D* b = o.get<BoxCollider2D>();
  if (!b) return std::nullopt;
  const Transform& t = o.transform();
  const Vec3 at = t.position(), scale = t.lossyScale();
  const float cx = at.x + b->offset().x * scale.x, cy = at.y + b->offset().y * scale.y;
  const float hw = std::fabs(b->size().x * scale.x) / 2, hh = std::fabs(b->size().y * scale.y) / 2;
  return Box{cx - hw, cx + hw, cy - hh, cy + hh};
}

bool carried(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p->get<Rigidbody2D>()) return true;
  return false;
}

// The deadly boxes of a placed object and its children. A harm carried by a body walks: it covers
// the whole width of its root's box, where it may walk.
void harmOf(const GameObject& root, std::vector<Box>& out) {
  const std::optional<Box> span = boxOf(root);
  std::vector<const GameObject*> stack{&root};
  while (!stack.empty()) {
    const GameObject* o = stack.back();
    stack.pop_back();
    for (const GameObject* c : o->children()) stack.push_back(c);
    if (!o->get<DeathZone>()) continue;
    std::optional<Box> harm = boxOf(*o);
    if (!harm) continue;
    if (span && carried(*o))
      harm->left = std::min(harm->left, span->left), harm->right = std::max(harm->right, span->right);
    out.push_back(*harm);
  }
}

}  // namespace

// A coin or power-up in a hazard's deadly box (a fire platform's flames, a saw just above) could
// only be taken by dying: it floats just over the harm instead, where a bounce beside it takes it.
// Looked at after every step, over what the last steps placed.
void proceudal_platforms::keepTakeablesClear() {
  std::vector<Box> harm;
  for (const ObjectRef& r : recent_)
    if (const GameObject* o = r.get()) harmOf(*o, harm);
  for (const ObjectRef& r : takeables_) {
    GameObject* t = r.get();
    if (!t) continue;
    for (size_t tries = 0; tries < kRecent; ++tries) {
      const std::optional<Box> box = boxOf(*t);
      if (!box) break;
      float lift = 0;
      for (const Box& h : harm)
        if (h.overlaps(*box)) lift = std::max(lift, h.top - box->bottom + kCoinOverHarm);
      if (lift <= 0) break;
      Vec3 at = t->transform().position();
      at.y += lift;
      t->transform().setPosition(at);
    }
  }
}

// The two rule sets share one shape; only their thresholds differ.
struct RuleSet {
  float sawSpacing;        // a saw needs h > 60 and more than this since the last
  float clusterAbove;      // a cluster needs h above this
  float enemyFrom;         // an enemy needs h at least this, and 10 since the last enemy
  float enemyAfterSpring;  // ... and at least this since the last spring
  float buffAbove;         // a power-up needs h above this, and more than 55 since the last
  float fireAbove;         // a fire platform needs h above this
};

namespace {
// Every finite height compares above minus infinity, which switches a threshold off without a
// separate flag.
constexpr float kAnyHeight = -std::numeric_limits<float>::infinity();
// The values follow the field order of RuleSet. Set A puts no height condition on fire platforms
// and no spring distance on enemies; set B asks for more than 60 and at least 20 there, but lets
// saws, clusters, enemies and power-ups begin lower or come closer together.
constexpr RuleSet kRuleSetA{30, 50, 60, kAnyHeight, 60, kAnyHeight};
constexpr RuleSet kRuleSetB{15, 30, 45, 20, 45, 60};

}  // namespace

void proceudal_platforms::InstiantePlatform(Vec3 p) { applyRules(kRuleSetA, p); }

void proceudal_platforms::InstiantePlatformSecond(Vec3 p) { applyRules(kRuleSetB, p); }

void proceudal_platforms::applyRules(const RuleSet& rules, Vec3 p) {
  const float h = p.y;
  switch (engine().random().range(0, 7)) {
    case 0:
      plain(p);
      break;
    case 1:
      if (h > 60 && h - lastSaw > rules.sawSpacing) {
        lastSaw = h;
        place(prefab_3, p);
      } else {
        plain(p);
      }
      break;
    case 2:
      if (h > rules.clusterAbove)
        cluster(p);
      else
        place(prefab, p);
      coinChance(p);
      break;
    case 3:
      InstiantiateJumper(p);
      break;
    case 4:
      if (h >= rules.enemyFrom && h - lastEnemy >= 10 && h - lastJumper >= rules.enemyAfterSpring) {
        lastEnemy = h;
        InstiantiateEnemy(p);
      } else {
        InstiantePlatform(p);  // both rule sets fall back on rule set A
        coinChance(p);
      }
      break;
    case 5:
      if (h > rules.buffAbove && h - lastBuff > 55) {
        lastBuff = h;
        InstanceBuff(p);
      } else {
        plain(p);
      }
      break;
    case 6:
      place(h > rules.fireAbove && h > fairStartHeight ? fireplat : prefab, p);
      coinChance(p);
      break;
  }
}

// Three or four cluster platforms; the spawn front ends on the last. Here x is drawn before height.
void proceudal_platforms::cluster(Vec3 p) {
  place(prefab_4, p);
  // The side platform goes 1.5 to the right where there is room, otherwise to the left. With
  // levelWidth 2.5, s = 1 gives 2.5 and s = 2 gives 0.5. Both tests can fail only when levelWidth
  // is 1.3 or less, and then the side platform is left out.
  const float s = spawnPos.x;
  bool side = true;
  float sideX = 0;
  if (s + 1.3f < levelWidth)
    sideX = s + 1.5f;
  else if (s - 1.3f > -levelWidth)
    sideX = s - 1.5f;
  else
    side = false;
  if (side) {
    spawnPos.x = sideX;
    place(prefab_4, spawnPos);
  }
  spawnPos.x = drawX();
  // The two climbs add between 1.6 and 3.4 to the front, so the next step starts above the whole
  // cluster.
  spawnPos.y += engine().random().range(0.8f, 1.9f);
  place(prefab_4, spawnPos);
  spawnPos.x = drawX();
  spawnPos.y += engine().random().range(0.8f, 1.5f);
  place(prefab_4, spawnPos);
}

void proceudal_platforms::InstiantiateJumper(Vec3 p) {
  const float h = p.y;
  place(prefab, p);
  // The stored height is the spring's, not the platform's: a spring on a platform at 40 records
  // 40.25, so the next needs a platform above 70.25. Closer ones keep just the platform.
  if (h - lastJumper > 30) {
    place(prefab_7, {p.x, h + 0.25f, p.z});
    lastJumper = h + 0.25f;
  }
}

void proceudal_platforms::InstiantiateEnemy(Vec3 p) {
  const float h = p.y;
  const int e = engine().random().range(0, 4);
  place(prefab_1, p);
  // Draws 1 and 3 both give enemy_1. The remaining case stands at x = 0 rather than over its
  // platform, and 0.2 higher than the others.
  if (e == 0)
    place(enemy_0, {p.x, h + 0.4f, p.z});
  else if (e == 1 || e == 3)
    place(enemy_1, {p.x, h + 0.4f, p.z});
  else
    place(enemy_2, {0, h + 0.4f + 0.2f, p.z});
}

void proceudal_platforms::InstanceBuff(Vec3 p) {
  const float h = p.y;
  const int b = engine().random().range(0, 4);
  place(prefab, p);
  if (b == 0)
    placeTakeable(buff_0, {p.x, h + 0.4f, p.z});
  else if (b == 1)
    placeTakeable(buff_1, {p.x, h + 0.4f, p.z});
  else if (b == 2)
    placeTakeable(invulnerable_, {p.x, h + 0.4f, p.z});
}

}  // namespace sky
