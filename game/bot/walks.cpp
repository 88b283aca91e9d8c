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
// Where it really turns: once its box comes within Box2D's skin of the marker's (a polygon radius
// on each), seen by the physics step after the frame that moved it there, half a frame late on
// the whole.
constexpr float kMeetingSkin = 0.02f, kTurnLateSeconds = 0.02f;

const BoxCollider2D* solidBox(const GameObject& o, const std::vector<Component*>& boxes) {
  for (auto& c : o.components())
    if (c->classList() == &boxes && !static_cast<const BoxCollider2D*>(c.get())->isTrigger())
      return static_cast<const BoxCollider2D*>(c.get());
  return nullptr;
}

template <class Marker>
void markersOf(World& world, const AnimalEnemyScript& walk, std::vector<Rect>& out) {
  const auto& boxes = world.componentsOf<BoxCollider2D>();
  for (Component* c : world.componentsOf<Marker>()) {
    auto* m = static_cast<Marker*>(c);
    if (m->enemy.get() != &walk || !m->gameObject().activeInHierarchy()) continue;
    if (const Component* box = firstOf(m->gameObject(), boxes))
      out.push_back(worldBox(*static_cast<const BoxCollider2D*>(box)));
  }
}

// The travel of the walker with this object index in a list of them (const or not); none: null.
template <class List>
auto find(List& list, uint32_t index) -> decltype(&list.front().second) {
  for (auto& [at, t] : list)
    if (at == index) return &t;
  return nullptr;
}

bool stomped(World& world, const GameObject& walker) {
  const Component* death = firstOf(walker, world.componentsOf<AnimalEnemyDeath>());
  return death && static_cast<const AnimalEnemyDeath*>(death)->is_dead;
}

}  // namespace

void Walks::read(World& world) {
  travel_.clear();
  shells_.clear();
  const auto& boxes = world.componentsOf<BoxCollider2D>();
  for (Component* c : world.componentsOf<AnimalEnemyScript>()) {
    auto* walk = static_cast<AnimalEnemyScript*>(c);
    GameObject* walker = walk->enemy.get();
    const BoxCollider2D* box = walker ? solidBox(*walker, boxes) : nullptr;
    if (!box || !walker->activeInHierarchy() || walk->speed == 0 || stomped(world, *walker)) continue;
    const Rect w = worldBox(*box);
    std::vector<Rect>& markers = markers_;
    markers.clear();
    markersOf<ChangeDirectionENemy>(world, *walk, markers);
    markersOf<ChangeDirectionEnemyTurtle>(world, *walk, markers);
    Travel t{-kUnbounded, kUnbounded};
    for (const Rect& m : markers) {
      if (m.centreX() >= w.centreX())
        t.right = std::min(t.right, m.left - w.right);
      else
        t.left = std::max(t.left, m.right - w.left);
    }
    const float speed = std::fabs(walk->speed);
    const float late = speed * kTurnLateSeconds - kMeetingSkin;
    t.path = {std::min(t.left - late, 0.0f), std::max(t.right + late, 0.0f), speed, walk->speed > 0 ? 1 : -1};
    const float overshoot = speed * kOvershootSeconds;
    t.left = std::min(t.left, 0.0f) - overshoot;
    t.right = std::max(t.right, 0.0f) + overshoot;
    t.speed = speed;
    if (Travel* known = find(travel_, walker->index()))  // two walks of one walker: the last counts
      *known = t;
    else
      travel_.push_back({walker->index(), t});
  }
  for (Component* c : world.componentsOf<ChangeDirectionEnemyTurtle>()) {
    auto* m = static_cast<ChangeDirectionEnemyTurtle*>(c);
    const AnimalEnemyScript* walk = m->enemy.get();
    const GameObject* walker = walk ? walk->enemy.get() : nullptr;
    if (const GameObject* shell = m->enemy_transform.get(); shell && walker && find(travel_, walker->index()))
      shells_.push_back(shell->index());
  }
}

const Walks::Travel* Walks::travelOf(const GameObject& o) const {
  for (const GameObject* p = &o; p; p = p->parent())
    if (const Travel* t = find(travel_, p->index())) return t;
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
    level.walking.push_back({box, t->left, t->right, t->speed, t->path, comesAndGoes(o)});
  else
    level.hazards.push_back(box);
}

bool Walks::comesAndGoes(const GameObject& o) const {
  return std::find(shells_.begin(), shells_.end(), o.index()) != shells_.end();
}

Walk Walks::pathOf(const GameObject& o) const {
  const Travel* t = travelOf(o);
  return t ? t->path : Walk{};
}

}  // namespace sky::bot
