#include "game/bot/walks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game/bot/level_reader.h"
#include "game/platforms/animal_enemy.h"

namespace sky::bot {

namespace {

// A walker turns in the physics step after its box met a marker's and walks on until the next
// frame: this much of its walk is overshoot.
constexpr float kOvershootSeconds = 0.1f;
constexpr float kUnbounded = 1000;  // no marker on that side: it may walk anywhere

const BoxCollider2D* solidBox(const GameObject& o) {
  for (auto& c : o.components())
    if (auto* b = dynamic_cast<const BoxCollider2D*>(c.get()); b && !b->isTrigger()) return b;
  return nullptr;
}

template <class Marker>
void markersOf(World& world, const AnimalEnemyScript& walk, std::vector<Rect>& out) {
  for (Component* c : world.componentsOf<Marker>()) {
    auto* m = static_cast<Marker*>(c);
    if (m->enemy.get() != &walk || !m->gameObject().activeInHierarchy()) continue;
    if (const auto* box = m->gameObject().template get<BoxCollider2D>()) out.push_back(worldBox(*box));
  }
}

}  // namespace

Walks::Walks(World& world) {
  for (Component* c : world.componentsOf<AnimalEnemyScript>()) {
    auto* walk = static_cast<AnimalEnemyScript*>(c);
    GameObject* walker = walk->enemy.get();
    const BoxCollider2D* box = walker ? solidBox(*walker) : nullptr;
    if (!box || !walker->activeInHierarchy() || walk->speed == 0) continue;
    const Rect w = worldBox(*box);
    std::vector<Rect> markers;
    markersOf<ChangeDirectionENemy>(world, *walk, markers);
    markersOf<ChangeDirectionEnemyTurtle>(world, *walk, markers);
    Travel t{-kUnbounded, kUnbounded};
    for (const Rect& m : markers) {
      if (m.centreX() >= w.centreX())
        t.right = std::min(t.right, m.left - w.right);
      else
        t.left = std::max(t.left, m.right - w.left);
    }
    const float overshoot = std::fabs(walk->speed) * kOvershootSeconds;
    t.left = std::min(t.left, 0.0f) - overshoot;
    t.right = std::max(t.right, 0.0f) + overshoot;
    t.speed = std::fabs(walk->speed);
    travel_[walker->index()] = t;
  }
}

const Walks::Travel* Walks::travelOf(const GameObject& o) const {
  for (const GameObject* p = &o; p; p = p->parent())
    if (auto it = travel_.find(p->index()); it != travel_.end()) return &it->second;
  return nullptr;
}

Rect Walks::sweep(const GameObject& o, Rect box) const {
  if (const Travel* t = travelOf(o)) {
    box.left += t->left;
    box.right += t->right;
  }
  return box;
}

void Walks::add(const GameObject& o, Rect box, Level& level) const {
  if (const Travel* t = travelOf(o))
    level.walking.push_back({box, t->left, t->right, t->speed});
  else
    level.hazards.push_back(box);
}

}  // namespace sky::bot
