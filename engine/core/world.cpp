/*
 * Keeps scene objects in reusable slots and takes their behaviours from load through start, step
 * and frame handlers to removal. A handle finds its object again by slot index plus generation.
 * Adding a component files it by class; a behaviour's on load runs once its object is active and
 * no batch is open, and its on start follows in a start walk or just ahead of an event. destroy()
 * only queues: a flush or a scene change takes the objects out of the indexes, and compact() frees
 * them once the behaviour lists have let go of their raw pointers.
 */
#include "engine/core/world.h"

#include <atomic>

#include <algorithm>
#include <cmath>

#include "engine/core/assert.h"
#include "engine/core/engine.h"

namespace sky {

namespace {
// Infinity is later than any finite due time, so destroy() needs no separate case for an object
// without a request.
constexpr double kNever = std::numeric_limits<double>::infinity();
// In seconds: a destruction due at 12.0000005 is carried out by a flush at 12.0, not a frame
// later.
constexpr double kDueTolerance = 1e-6;
}  // namespace

World::World(Engine& engine) : engine_(engine) {}

// The objects die with slots_, which is declared ahead of the indexes and type lists and so
// outlives them. Unhooking here, while those still exist, is the last point where a component can
// count on them.
World::~World() {
  // Services may still hold pointers into components: let them unhook, without game handlers.
  for (auto& slot : slots_)
    if (slot.object)
      for (auto& c : slot.object->components_) c->onDetached();
}

GameObject& World::create(std::string name, GameObject* parent) {
  ++changes_;
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = uint32_t(slots_.size());
    slots_.push_back({});
    destroyDue_.push_back(kNever);
    // free_'s capacity doubles as the record of the last reservation: it falls behind only when
    // slots_ has just reallocated, so the reserve runs once per growth and not once per object.
    if (slots_.capacity() > free_.capacity()) reserveBySlots();
  }
  Slot& slot = slots_[index];
  slot.object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& obj = *slot.object;
  obj.index_ = index;
  // The slot's generation went up when its last occupant was destroyed, so old handles to this
  // index do not resolve to the new object.
  obj.generation_ = slot.gen;
  obj.order_ = nextOrder();
  destroyDue_[index] = kNever;
  ++live_;
  ++made_;
  names_.add(obj.name_, obj);
  tags_.add(obj.tag_, obj);
  if (parent) {
    obj.parent_ = parent;
    parent->children_.push_back(&obj);
    // A child made under a switched-off parent starts inactive in the hierarchy, so behaviours
    // added to it get no on load until it is activated.
    obj.activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(&obj);
  }
  return obj;
}

// What destroying and sequences keep per object grows with the slots, in a frame that makes an
// object, never later in one that only destroys.
void World::reserveBySlots() {
  const size_t n = slots_.capacity();
  free_.reserve(n);
  destroyDue_.reserve(n);
  destroyNow_.reserve(n);
  destroyLater_.reserve(n);
  scratchRefs_.reserve(n);
  doomedTree_.reserve(n);
  graveyard_.reserve(n);
  engine_.sequences().reserveOwners(n);
}

GameObject* World::resolve(uint32_t index, uint32_t gen) const {
  if (index >= slots_.size()) return nullptr;
  const Slot& s = slots_[index];
  return s.gen == gen ? s.object.get() : nullptr;
}

void World::collect(GameObject& object, std::vector<GameObject*>& out) const {
  out.push_back(&object);
  for (auto* c : object.children_) collect(*c, out);
}

// ---- lookups ----

void World::renamed(GameObject& object, std::string name) {
  // The entry is filed under the old name, so it must come out before name_ changes.
  names_.remove(object.name_, object);
  object.name_ = std::move(name);
  names_.add(object.name_, object);
}

void World::retagged(GameObject& object, std::string tag) {
  tags_.remove(object.tag_, object);
  object.tag_ = std::move(tag);
  tags_.add(object.tag_, object);
}

// Lifts the deeper object to the other's depth, then both together until they share a parent. With
// `a` at depth 3 under `b` at depth 1, x climbs to `b` and dx ends at 1, not 3, so the answer is
// false: the ancestor comes first. Two roots share the null parent and compare by order_.
bool World::before(const GameObject& a, const GameObject& b) const {
  if (&a == &b) return false;
  auto depth = [](const GameObject* o) {
    int d = 0;
    for (; o->parent_; o = o->parent_) ++d;
    return d;
  };
  const GameObject* x = &a;
  const GameObject* y = &b;
  const int da = depth(x);
  int dx = da, dy = depth(y);
  for (; dx > dy; --dx) x = x->parent_;
  for (; dy > dx; --dy) y = y->parent_;
  if (x == y) return dx == da;  // one is the other's ancestor, which comes first
  while (x->parent_ != y->parent_) {
    x = x->parent_;
    y = y->parent_;
  }
  return x->order_ < y->order_;  // siblings keep the order in which they were appended
}

// The indexed list is in no scene order, so every candidate is compared. With rootsOnly the active
// test is skipped, whatever includeInactive says: a path may begin at an inactive root, and find()
// tests the object at its end.
GameObject* World::firstOf(const std::vector<GameObject*>* list, bool includeInactive, bool rootsOnly) const {
  if (!list) return nullptr;
  GameObject* best = nullptr;
  for (GameObject* o : *list) {
    if (rootsOnly && o->parent_) continue;
    if (!rootsOnly && !includeInactive && !o->activeInHierarchy_) continue;
    if (!best || before(*o, *best)) best = o;
  }
  return best;
}

GameObject* World::find(std::string_view nameOrPath, bool includeInactive) const {
  const size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) return firstOf(names_.find(nameOrPath), includeInactive, false);
  GameObject* root = firstOf(names_.find(nameOrPath.substr(0, slash)), true, true);
  if (!root) return nullptr;
  GameObject* found = root->findChild(nameOrPath.substr(slash + 1));
  return found && (includeInactive || found->activeInHierarchy()) ? found : nullptr;
}

GameObject* World::findWithTag(std::string_view tag, bool includeInactive) const {
  return firstOf(tags_.find(tag), includeInactive, false);
}

// ---- handlers ----

uint32_t World::nextClassNumber() {
  // One counter serves all worlds in the process, so a world may meet class 7 before class 3;
  // listFor() fills such gaps with null.
  static std::atomic<uint32_t> next{0};
  return next++;
}

const std::vector<Component*>& World::listFor(uint32_t classNumber, const std::type_info& type) const {
  if (classNumber >= listsByClass_.size()) listsByClass_.resize(classNumber + 1, nullptr);
  // unordered_map keeps its elements in place when it rehashes, so this pointer survives later
  // classes being added.
  listsByClass_[classNumber] = &byType_[std::type_index(type)];
  return *listsByClass_[classNumber];
}

void World::componentAdded(Component& component) {
  ++changes_;
  // typeid gives the dynamic type here, so a component is filed under its most derived class and
  // not under its bases.
  auto& same = byType_[std::type_index(typeid(component))];
  component.typeList_ = &same;
  component.typeSlot_ = uint32_t(same.size());
  same.push_back(&component);
  component.onAttached();
  if (batchDepth_ > 0)
    pendingBuilt_.push_back(&component);
  else
    component.onBuilt();
  if (!component.isBehaviour()) return;
  auto& b = static_cast<Behaviour&>(component);
  // Serials count up from 0 and behaviourSerial() gives the next one. An event gathered at 7 can
  // reach serials 0 to 6; a behaviour made afterwards gets 7 and readyForEvent() turns it away.
  b.serial_ = nextSerial_++;
  behaviours_.push_back(&b);
  if (b.walkedEachFrame_) frameWalk_.push_back(&b);
  if (b.walkedEachStep_) stepWalk_.push_back(&b);
  pendingStart_.push_back(&b);
  loadIfDue(b);
}

void World::loadIfDue(Behaviour& b) {
  if (b.loaded_ || b.dead_ || b.gameObject().dying_ || !b.gameObject().activeInHierarchy()) return;
  if (batchDepth_ > 0) {
    if (!b.queuedLoad_) pendingLoad_.push_back(&b);
    b.queuedLoad_ = true;
    return;
  }
  load(b);
}

void World::load(Behaviour& b) {
  // Set before the handler runs: if on load closes a batch of its own, endBatch() walks the same
  // pending list again and must skip this behaviour.
  b.loaded_ = true;
  HandlerScope scope(*this);
  b.onLoad();
}

void World::start(Behaviour& b) {
  b.started_ = true;
  HandlerScope scope(*this);
  b.onStart();
}

void World::endBatch() {
  // Only the outermost close goes on; a call with no batch open does nothing.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // Builders are done: every field is set before any on load runs.
  for (size_t i = 0; i < pendingBuilt_.size(); ++i)
    if (!pendingBuilt_[i]->dead_) pendingBuilt_[i]->onBuilt();
  pendingBuilt_.clear();
  // On-load handlers may copy templates themselves; those open and close their own batches.
  for (size_t i = 0; i < pendingLoad_.size(); ++i) {
    Behaviour* b = pendingLoad_[i];
    // Cleared even when the load is skipped below, so a behaviour whose object is inactive now can
    // be queued again by a later activation.
    b->queuedLoad_ = false;
    if (b->loaded_ || b->dead_ || b->gameObject().dying_ || !b->gameObject().activeInHierarchy()) continue;
    load(*b);
  }
  pendingLoad_.clear();
}

void World::activeChanged(GameObject& object) {
  ++changes_;
  if (!object.activeInHierarchy_) engine_.sequences().destroyOwnedBy(object.index_);
  // What an on-load handler adds to this object gets its own load when it is attached.
  const size_t n = object.components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component& c = *object.components_[i];
    c.onActiveChanged();
    if (c.isBehaviour()) loadIfDue(static_cast<Behaviour&>(c));
  }
}

void World::runStarts() {
  SKY_ASSERT(!inHandler(), "the start walk was called from game code");
  // What waits (on hidden panels, mostly) becomes ready only by a change to the scene's shape: a
  // behaviour made, loaded on activation, switched on.
  if (changes_ == startsLookedAt_) return;
  // Recorded before the walk, so a change made by a start handler brings the next walk back for
  // another look.
  startsLookedAt_ = changes_;
  // Index loop: a start handler may make behaviours, which join this list and start in this walk.
  size_t kept = 0;
  // Those still waiting are packed to the front as the walk goes. With A ready, B inactive and A's
  // start adding D, the list A, B becomes A, B, D; B moves to place 0, D starts, and the resize
  // leaves just B. `kept` never passes `i`, so no unvisited entry is overwritten.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    if (b->dead_ || b->started_) continue;
    if (!b->loaded_ || !b->isActiveAndEnabled()) {
      pendingStart_[kept++] = b;
      continue;
    }
    start(*b);
  }
  pendingStart_.resize(kept);
}

bool World::readyForEvent(Behaviour& b, uint64_t serial) {
  if (b.dead_ || b.serial_ >= serial || !b.isActiveAndEnabled()) return false;
  if (b.started_) return true;
  if (!b.loaded_) return false;
  start(b);
  // The start handler may have switched off its own object or component, so the state is asked
  // again before the event goes through.
  return !b.dead_ && b.isActiveAndEnabled();
}

void World::runPhysicsStep() {
  SKY_ASSERT(!inHandler(), "the physics-step walk was called from game code");
  // A behaviour still waiting for its start is already in this list; runnable() passes it over,
  // and is asked right before each call, so one that an earlier handler switched off gets no step.
  const size_t n = stepWalk_.size();
  for (size_t i = 0; i < n; ++i)
    if (runnable(*stepWalk_[i])) stepWalk_[i]->onPhysicsStep();
}

void World::runFrame() {
  SKY_ASSERT(!inHandler(), "the frame walk was called from game code");
  const size_t n = frameWalk_.size();
  for (size_t i = 0; i < n; ++i)
    if (runnable(*frameWalk_[i])) frameWalk_[i]->onFrame();
}

void World::runDebugDraw(DebugDraw& draw) {
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i)
    if (runnable(*behaviours_[i])) behaviours_[i]->onDebugDraw(draw);
}

// ---- destruction ----

void World::destroy(GameObject& object, double delay) {
  const double now = engine_.time().time;
  // Zero, negative, NaN and infinite delays all mean the next flush.
  const double due = (delay > 0 && std::isfinite(delay)) ? now + delay : now;
  double& current = destroyDue_[object.index_];
  // At time 10 a delay of 5 gives 15. A later request for 12 replaces it and queues a second
  // handle; one for 20 is dropped. Both handles come due at 12, and the second no longer resolves
  // once the first is carried out.
  if (due >= current) return;  // an earlier request stands
  current = due;
  object.destroyRequested_ = true;
  (due <= now ? destroyNow_ : destroyLater_).push_back(ObjectRef(object));
}

void World::flushDestroyed() {
  SKY_ASSERT(!inHandler(), "destructions were flushed from game code; destroy() asks for one");
  const double now = engine_.time().time;
  if (!destroyLater_.empty()) {
    scratchRefs_.clear();
    for (auto& ref : destroyLater_) {
      GameObject* o = ref.get();
      if (!o) continue;
      (destroyDue_[o->index_] <= now + kDueTolerance ? destroyNow_ : scratchRefs_).push_back(ref);
    }
    destroyLater_.swap(scratchRefs_);
  }
  // On-removal handlers may ask for more destructions; carry them out in this flush too.
  while (!destroyNow_.empty()) {
    scratchRefs_.clear();
    // The swap leaves destroyNow_ empty for requests made by on-removal handlers, so the list
    // being walked never grows or reallocates.
    scratchRefs_.swap(destroyNow_);
    for (size_t i = 0; i < scratchRefs_.size(); ++i)
      if (GameObject* o = scratchRefs_[i].get()) destroyNow(*o);
  }
  scratchRefs_.clear();
  if (needsCompact_) compact();
}

void World::destroyNow(GameObject& object) {
  ++changes_;
  std::vector<GameObject*>& tree = doomedTree_;
  tree.clear();
  collect(object, tree);
  for (GameObject* o : tree) o->dying_ = true;
  // On removal may add components or children, or create objects: walk by index, and what is
  // added under the tree goes down with it (it gets no load: the tree is already dying).
  HandlerScope scope(*this);
  for (size_t t = 0; t < tree.size(); ++t) {
    GameObject* o = tree[t];
    const size_t n = o->components_.size();
    for (size_t i = 0; i < n; ++i) {
      Component& c = *o->components_[i];
      if (c.isBehaviour() && static_cast<Behaviour&>(c).loaded_) static_cast<Behaviour&>(c).onRemoval();
    }
  }
  // Collected again, because on-removal handlers may have added or moved children since the first
  // pass.
  tree.clear();
  collect(object, tree);
  auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
  object.parent_ = nullptr;
  for (GameObject* o : tree) {
    o->dying_ = true;
    engine_.sequences().destroyOwnedBy(o->index_);
    for (auto& c : o->components_) {
      c->onDetached();
      c->dead_ = true;
      unlistType(*c);
    }
  }
  needsCompact_ = true;
  for (GameObject* o : tree) {
    const uint32_t index = o->index_;
    names_.remove(o->name_, *o);
    tags_.remove(o->tag_, *o);
    Slot& slot = slots_[index];
    // Makes every handle to the object stale. Generation 0 is skipped: 4294967295 is followed by
    // 1.
    slot.gen = slot.gen + 1 == 0 ? 1 : slot.gen + 1;
    destroyDue_[index] = kNever;
    --live_;
    free_.push_back(index);
    // Freed after the behaviour lists drop their pointers (compact()).
    graveyard_.push_back(std::move(slot.object));
  }
  tree.clear();
}

void World::unlistType(Component& c) {
  if (!c.typeList_) return;
  auto& same = *c.typeList_;
  if (c.typeSlot_ >= same.size() || same[c.typeSlot_] != &c) return;
  // The last component fills the gap, so removal costs the same for any list length. Taking A out
  // of A, B, C leaves C, B, with C's slot now 0.
  same[c.typeSlot_] = same.back();
  same[c.typeSlot_]->typeSlot_ = c.typeSlot_;
  same.pop_back();
}

void World::compact() {
  auto dead = [](Behaviour* b) { return b->dead_; };
  std::erase_if(behaviours_, dead);
  std::erase_if(frameWalk_, dead);
  std::erase_if(stepWalk_, dead);
  std::erase_if(pendingStart_, dead);
  std::erase_if(pendingLoad_, dead);
  std::erase_if(pendingBuilt_, [](Component* c) { return c->dead_; });
  needsCompact_ = false;
  // Must come last: the erasures above read dead_ from objects that the graveyard still owns.
  graveyard_.clear();
}

void World::destroyAllButPersistent() {
  SKY_ASSERT(!inHandler(), "the scene was torn down from game code; loadScene() asks for a load");
  ++changes_;
  // Gathered first because destroyNow() edits roots_. Only roots are asked whether they persist;
  // children share the fate of their root.
  std::vector<ObjectRef> doomed;
  for (auto* r : roots_)
    if (!r->persistent_) doomed.push_back(ObjectRef(r));
  for (auto& r : doomed)
    if (GameObject* o = r.get()) destroyNow(*o);
  // A survivor's pending destruction still stands; the requests for the gone ones are dropped.
  auto gone = [](const ObjectRef& r) { return !r.get(); };
  std::erase_if(destroyNow_, gone);
  std::erase_if(destroyLater_, gone);
  compact();
}

}  // namespace sky
