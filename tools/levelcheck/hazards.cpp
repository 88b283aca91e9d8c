/*
 * Sorts deadly objects into kinds by their place in the object tree, switches off chosen kinds,
 * and counts pickups that lie in deadly boxes. Sparing acts on the live world, so it must come
 * before the level is read; the count works on the level already read.
 */
#include "tools/levelcheck/hazards.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/platforms/animal_enemy.h"
#include "game/platforms/fire_platform.h"
#include "game/run/death_zones.h"

namespace sky::levelcheck {

const char* hazardKind(const GameObject& hazard) {
  // Only the direct parent makes a hazard flames, whereas the enemy search starts at the hazard
  // itself and climbs through every ancestor.
  if (const GameObject* p = hazard.parent(); p && p->get<firePlatform>()) return "flames";
  for (const GameObject* p = &hazard; p; p = p->parent())
    if (p->get<AnimalEnemyDeath>()) return "enemies";
  return "saws";
}

const std::vector<std::string>& hazardKinds() {
  static const std::vector<std::string> kinds{"flames", "enemies", "saws"};
  return kinds;
}

void spareHazards(World& world, const std::vector<std::string>& kinds) {
  if (kinds.empty()) return;
  // Collected first, so no object changes its active state during the walk.
  std::vector<GameObject*> spared;
  world.forEach([&](GameObject& o) {
    if (o.get<DeathZone>() && std::find(kinds.begin(), kinds.end(), hazardKind(o)) != kinds.end())
      spared.push_back(&o);
  });
  for (GameObject* o : spared) o->setActive(false);
}

int pickupsInHarm(const bot::Level& level) {
  auto overlap = [](const Rect& a, const Rect& b) {
    // Strict comparisons: boxes that merely touch do not overlap.
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
  };
  int n = 0;
  for (const bot::Pickup& p : level.pickups) {
    bool harmed = std::any_of(level.hazards.begin(), level.hazards.end(),
                              [&](const Rect& h) { return overlap(p.box, h); });
    harmed = harmed || std::any_of(level.walking.begin(), level.walking.end(),
                                   [&](const Walking& w) { return overlap(p.box, w.swept()); });
    n += harmed;
  }
  return n;
}

}  // namespace sky::levelcheck
