#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace sky {

namespace {
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr double kDueTolerance = 1e-6;
}  // namespace

World::World(Engine& engine) : engine_(engine) {}

World::~World() {
  // Services may still hold pointers into components: let them unhook, without game handlers.
  for (auto& slot : slots_)
    if (slot.object)
      for (auto& c : slot.object->components_) c->onDetached();
}

GameObject& World::create(std::string name, GameObject* parent) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = uint32_t(slots_.size());
    slots_.push_back({});
    destroyDue_.push_back(kNever);
  }
  Slot& slot = slots_[index];
  slot.object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& obj = *slot.object;
  obj.index_ = index;
  obj.generation_ = slot.gen;
  destroyDue_[index] = kNever;
  ++live_;
  if (parent) {
    obj.parent_ = parent;
    parent->children_.push_back(&obj);
    obj.activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(&obj);
  }
  return obj;
}

GameObject* World::resolve(uint32_t index, uint32_t gen) const {
  if (index >= slots_.size()) return nullptr;
  const Slot& s = slots_[index];
  return s.gen == gen ? s.object.get() : nullptr;
}

void World::forEach(const std::function<void(GameObject&)>& fn) const {
  std::vector<GameObject*> order;
  for (auto* r : roots_) collect(*r, order);
  for (auto* o : order) fn(*o);
}

void World::collect(GameObject& object, std::vector<GameObject*>& out) const {
  out.push_back(&object);
  for (auto* c : object.children_) collect(*c, out);
}

GameObject* World::find(std::string_view nameOrPath, bool includeInactive) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    const size_t slash = nameOrPath.find('/');
    const std::string_view rootName = nameOrPath.substr(0, slash);
    for (auto* r : roots_) {
      if (r->name() != rootName) continue;
      GameObject* found = r->findChild(nameOrPath.substr(slash + 1));
      if (found && (includeInactive || found->activeInHierarchy())) return found;
      return nullptr;  // the first root of that name counts
    }
    return nullptr;
  }
  return findFirst([&](const GameObject& o) { return o.name() == nameOrPath; }, includeInactive);
}

GameObject* World::findWithTag(std::string_view tag, bool includeInactive) const {
  return findFirst([&](const GameObject& o) { return o.tag() == tag; }, includeInactive);
}

GameObject* World::findFirst(const std::function<bool(const GameObject&)>& match,
                             bool includeInactive) const {
  // Depth first in scene order; an inactive object's children are inactive too.
  std::function<GameObject*(GameObject&)> walk = [&](GameObject& o) -> GameObject* {
    if (!includeInactive && !o.activeInHierarchy()) return nullptr;
    if (match(o)) return &o;
    for (auto* c : o.children_)
      if (GameObject* hit = walk(*c)) return hit;
    return nullptr;
  };
  for (auto* r : roots_)
    if (GameObject* hit = walk(*r)) return hit;
  return nullptr;
}

// ---- handlers ----

void World::componentAdded(Component& component) {
  component.onAttached();
  if (!component.isBehaviour()) return;
  auto& b = static_cast<Behaviour&>(component);
  behaviours_.push_back(&b);
  pendingStart_.push_back(&b);
  loadIfDue(b);
}

void World::loadIfDue(Behaviour& b) {
  if (b.loaded_ || b.dead_ || !b.gameObject().activeInHierarchy()) return;
  if (batchDepth_ > 0) {
    if (std::find(pendingLoad_.begin(), pendingLoad_.end(), &b) == pendingLoad_.end())
      pendingLoad_.push_back(&b);
    return;
  }
  b.loaded_ = true;
  b.onLoad();
}

void World::endBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // On-load handlers may copy templates themselves; those open and close their own batches.
  for (size_t i = 0; i < pendingLoad_.size(); ++i) {
    Behaviour* b = pendingLoad_[i];
    if (b->loaded_ || b->dead_ || !b->gameObject().activeInHierarchy()) continue;
    b->loaded_ = true;
    b->onLoad();
  }
  pendingLoad_.clear();
}

void World::activeChanged(GameObject& object) {
  for (auto& c : object.components_) {
    c->onActiveChanged();
    if (c->isBehaviour()) loadIfDue(static_cast<Behaviour&>(*c));
  }
}

void World::runStarts() {
  // Index loop: a start handler may create objects, whose behaviours join this list and start too.
  size_t kept = 0;
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    if (b->dead_ || b->started_) continue;
    if (!b->loaded_ || !b->isActiveAndEnabled()) {
      pendingStart_[kept++] = b;
      continue;
    }
    b->started_ = true;
    b->onStart();
  }
  pendingStart_.resize(kept);
}

void World::runPhysicsStep() {
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i)
    if (runnable(*behaviours_[i])) behaviours_[i]->onPhysicsStep();
}

void World::runFrame() {
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i)
    if (runnable(*behaviours_[i])) behaviours_[i]->onFrame();
}

void World::runDebugDraw(DebugDraw& draw) {
  for (auto* b : behaviours_)
    if (runnable(*b)) b->onDebugDraw(draw);
}

// ---- destruction ----

void World::destroy(GameObject& object, double delay) {
  const double now = engine_.time().time;
  const double due = (delay > 0 && std::isfinite(delay)) ? now + delay : now;
  double& current = destroyDue_[object.index_];
  if (due >= current) return;  // an earlier request stands
  current = due;
  object.destroyRequested_ = true;
  (due <= now ? destroyNow_ : destroyLater_).push_back(ObjectRef(object));
}

void World::flushDestroyed() {
  const double now = engine_.time().time;
  std::vector<ObjectRef> later;
  for (auto& ref : destroyLater_) {
    GameObject* o = ref.get();
    if (!o) continue;
    if (destroyDue_[o->index_] <= now + kDueTolerance)
      destroyNow_.push_back(ref);
    else
      later.push_back(ref);
  }
  destroyLater_.swap(later);
  // On-removal handlers may ask for more destructions; carry them out in this flush too.
  while (!destroyNow_.empty()) {
    std::vector<ObjectRef> batch;
    batch.swap(destroyNow_);
    for (auto& ref : batch)
      if (GameObject* o = ref.get()) destroyNow(*o);
  }
  if (needsCompact_) compact();
}

void World::destroyNow(GameObject& object) {
  std::vector<GameObject*> tree;
  collect(object, tree);
  for (auto* o : tree)
    for (auto& c : o->components_)
      if (c->isBehaviour() && static_cast<Behaviour&>(*c).loaded_) static_cast<Behaviour&>(*c).onRemoval();
  // On-removal handlers may have added children; destruction only queues, so the tree still stands.
  tree.clear();
  collect(object, tree);
  auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
  object.parent_ = nullptr;
  for (auto* o : tree) {
    engine_.sequences().destroyOwnedBy(o->index_);
    for (auto& c : o->components_) {
      c->onDetached();
      c->dead_ = true;
    }
  }
  needsCompact_ = true;
  for (auto* o : tree) {
    const uint32_t index = o->index_;
    Slot& slot = slots_[index];
    slot.gen = slot.gen + 1 == 0 ? 1 : slot.gen + 1;
    destroyDue_[index] = kNever;
    --live_;
    free_.push_back(index);
    // Freed after the behaviour lists drop their pointers (compact()).
    graveyard_.push_back(std::move(slot.object));
  }
}

void World::compact() {
  auto dead = [](Behaviour* b) { return b->dead_; };
  std::erase_if(behaviours_, dead);
  std::erase_if(pendingStart_, dead);
  std::erase_if(pendingLoad_, dead);
  needsCompact_ = false;
  graveyard_.clear();
}

void World::destroyAllButPersistent() {
  std::vector<ObjectRef> doomed;
  for (auto* r : roots_)
    if (!r->persistent_) doomed.push_back(ObjectRef(r));
  for (auto& r : doomed)
    if (GameObject* o = r.get()) destroyNow(*o);
  destroyNow_.clear();
  destroyLater_.clear();
  compact();
}

}  // namespace sky
