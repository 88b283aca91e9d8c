#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "app/setup.h"
#include "content/tuning.h"
#include "engine/physics/physics.h"
#include "engine/render/animator.h"
#include "engine/render/sprite_renderer.h"
#include "game/common/keys.h"
#include "game/common/tags.h"
#include "game/platforms/animal_enemy.h"
#include "game/platforms/fire_platform.h"
#include "game/powerups/pickups.h"
#include "game/run/death_zones.h"
#include "game/run/player.h"
#include "tests/common/quiet_app.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

// A simple climber: it steers for a pickup, a coin or an enemy to stomp when one is within its
// jump, else for the highest platform it can reach (beside a fire platform's flames). It does not
// dodge anything, so it meets the hazards too.
float steer(Engine& e, GameObject& player) {
  const Vec3 p = player.transform().position();
  const float vy = player.get<Rigidbody2D>()->velocity().y;
  const float g = -Physics2D::kGravity * tuning::kPlayerGravityScale;
  const float peak = p.y + (vy > 0 ? vy * vy / (2 * g) : 0);
  float bestX = p.x, bestScore = -1e9f;
  e.world().forEach([&](GameObject& o) {
    if (!o.activeInHierarchy()) return;
    const bool platform = o.compareTag("Platform"), walker = o.compareTag(tags::kAnimalEnemy);
    const bool item = o.compareTag("Coin") || o.compareTag("Buff");
    if (!platform && !walker && !item) return;
    const Vec3 q = o.transform().position();
    if (q.y > peak - 0.3f || q.y < p.y - 3) return;
    float score = q.y + (item ? 4.0f : walker ? 3.0f : 0.0f);
    if (walker && o.get<AnimalEnemyDeath>()->is_dead) return;
    if (score <= bestScore) return;
    bestScore = score;
    bestX = q.x;
    if (o.get<firePlatform>()) bestX += p.x < q.x ? -0.6f : 0.6f;
  });
  const float dx = bestX - p.x;
  return std::fabs(dx) < 0.1f ? 0.0f : std::clamp(dx * 2, -1.0f, 1.0f);
}

// What the climb met, counted by kind.
struct Met {
  std::map<std::string, int> counts;
  std::set<std::pair<uint32_t, uint32_t>> seen;  // objects already counted
  bool first(const GameObject& o) { return seen.insert({o.index(), o.generation()}).second; }
  void add(const std::string& what) { ++counts[what]; }
};

std::string enemyKind(const AnimalEnemyDeath& d) {
  const GameObject* root = d.enemy.get();
  const std::string name = root ? root->name() : "";
  return name == "Turtle" ? "turtle" : name == "Enemy_beetle" ? "beetle" : "crab";
}

std::string hazardName(const GameObject& zone) {
  if (zone.parent() && zone.parent()->get<firePlatform>()) return "flame";
  for (const GameObject* o = &zone; o; o = o->parent())
    if (o->get<AnimalEnemyDeath>()) return "enemy harm";
  return "saw";
}

// World box of a box collider (the game's boxes are axis-aligned and unscaled).
struct Box {
  float left, right, bottom, top;
  bool overlaps(const Box& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
};
Box boxOf(const BoxCollider2D& b) {
  const Vec3 at = b.gameObject().transform().position();
  const Vec2 c{at.x + b.offset().x, at.y + b.offset().y}, h{b.size().x / 2, b.size().y / 2};
  return {c.x - h.x, c.x + h.x, c.y - h.y, c.y + h.y};
}

// A long seeded climb through the real run scene: it meets every hazard and pickup, the taken
// pickups outlive the recycling area until their power is over, and nothing else does. The
// climber is kept invulnerable, so a hazard is counted when its hit area enters it (that it kills
// is tested on its own); a fall towards the bottom zone puts it back at the camera with a spring's
// kick, as do ten seconds without a new height.
TEST(HazardsRun, ALongClimbMeetsEveryHazardAndPickup) {
  for (const bool ruleSetB : {false, true}) {
    test::TempDir dir;
    auto app = test::quietApp(dir.path(), 11);
    ASSERT_TRUE(app);
    Engine& e = *app->engine;
    e.store().setFloat(keys::kPlayerScore, ruleSetB ? 100 : 0);
    ASSERT_EQ(app->load(1), "");
    World& w = e.world();
    GameObject* body = w.find(tags::kPlayerName);
    Player& player = *body->get<Player>();
    BoxCollider2D& hitBox = *body->child(0)->get<BoxCollider2D>();
    const DeathPlatformZone& recycling = *w.find("DeathPlatformZone", true)->get<DeathPlatformZone>();
    const GameObject& camera = *w.find("Main Camera");
    Met met;
    std::set<std::pair<uint32_t, uint32_t>> touching;  // hazards the hit area is in
    int escaped = 0, hitAreaOff = 0, longestOff = 0;
    bool hat = false, rocket = false, shield = false;
    float best = 0;
    long bestAt = 0;
    auto kick = [&] {
      met.add("helped with a kick");
      Rigidbody2D& rb = *body->get<Rigidbody2D>();
      rb.setVelocity({rb.velocity().x, tuning::kSpringJumpForce});
    };
    for (long frame = 0; frame < 60L * 60 * 20; ++frame) {
      app->scripted.setAxis(steer(e, *body));
      player.noDamage = true;
      player.deadth = false;
      e.frame(1.0 / 60);
      // Pickups taken, by the power that comes on.
      if (player.borrocopter_is_active && !hat) met.add("propeller hat");
      if (player.rocket_is_active && !rocket) met.add("rocket");
      if (body->child(5)->activeSelf() && !shield) met.add("invulnerability");
      hat = player.borrocopter_is_active, rocket = player.rocket_is_active,
      shield = body->child(5)->activeSelf();
      hitAreaOff = hitBox.enabled() ? 0 : hitAreaOff + 1;
      longestOff = std::max(longestOff, hitAreaOff);
      for (Component* c : w.componentsOf<AnimalEnemyDeath>())
        if (auto* d = static_cast<AnimalEnemyDeath*>(c); d->is_dead && met.first(d->gameObject()))
          met.add("stomped " + enemyKind(*d));
      for (Component* c : w.componentsOf<firePlatform>())
        if (GameObject& f = c->gameObject(); f.child(0)->get<SpriteRenderer>()->color.a < 1 && met.first(f))
          met.add("fire platform burnt");
      // Hazards entered.
      std::set<std::pair<uint32_t, uint32_t>> now;
      const Box hit = boxOf(hitBox);
      for (Component* c : w.componentsOf<DeathZone>()) {
        const GameObject& zone = c->gameObject();
        const auto* box = zone.get<BoxCollider2D>();
        if (!zone.activeInHierarchy() || !box || !box->enabled() || !hitBox.enabled() ||
            !boxOf(*box).overlaps(hit))
          continue;
        const std::pair<uint32_t, uint32_t> id{zone.index(), zone.generation()};
        now.insert(id);
        if (!touching.count(id)) met.add("hazard entered: " + hazardName(zone));
      }
      touching = std::move(now);
      if (body->transform().position().y < camera.transform().position().y - 5) {  // above the bottom zone
        body->transform().setPosition({0, camera.transform().position().y, 0});
        kick();
      }
      if (player.lastScore > best) {
        best = player.lastScore;
        bestAt = frame;
      } else if (frame - bestAt > 600) {
        kick();
        bestAt = frame;
      }
      if (frame % 30) continue;
      // Below the line only what is spared stands: scene furniture and taken pickups.
      const float line = recycling.line() - 1;
      for (GameObject* root : w.roots()) {
        if (root->transform().position().y >= line || !root->getInChildren<BoxCollider2D>()) continue;
        if (root->compareTag(tags::kWall) || root->compareTag(tags::kLeftWall)) continue;
        if (!C_SpareFromRecycling::spares(*root)) {
          ++escaped;
        } else if ((root->get<Borrocopter>() || root->get<RocketScript>() || root->get<Inbulnerable>()) &&
                   met.first(*root)) {
          met.add("taken pickup below the recycling line");
        }
      }
    }
    std::printf("rule set %c, 20 minutes, height %.0f, purse %d:\n", ruleSetB ? 'B' : 'A', player.lastScore,
                e.store().getInt(keys::kPlayerCoins));
    met.counts["coins"] = e.store().getInt(keys::kPlayerCoins);
    for (const auto& [what, n] : met.counts) std::printf("  %-40s %d\n", what.c_str(), n);
    for (const char* what :
         {"coins", "propeller hat", "rocket", "invulnerability", "stomped crab", "stomped beetle",
          "stomped turtle", "fire platform burnt", "hazard entered: flame", "hazard entered: enemy harm",
          "hazard entered: saw", "taken pickup below the recycling line"})
      EXPECT_GT(met.counts[what], 0) << what << ", rule set " << (ruleSetB ? 'B' : 'A');
    EXPECT_EQ(escaped, 0) << "objects below the recycling line that were not spared";
    EXPECT_LE(longestOff * (1.0 / 60), RocketScript::kBaseSeconds + kPickupGraceSeconds + 0.1)
        << "a taken rocket's sequences ran to their end";
  }
}

}  // namespace
}  // namespace sky
