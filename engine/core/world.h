#pragma once
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/object_index.h"

namespace sky {

class Engine;

/// Owns every scene object of an engine, in scene order, and runs the handlers of their behaviours.
/// Handles resolve through it. Handlers may change the scene while a walk runs: walks go by index
/// over what existed when they began, what a handler adds joins the next walk, and destruction
/// waits for the flush.
class World {
 public:
  explicit World(Engine& engine);
  ~World();

  Engine& engine() const { return engine_; }

  /// Creates an active object, as a root or as the last child of `parent`.
  GameObject& create(std::string name, GameObject* parent = nullptr);
  GameObject* resolve(uint32_t index, uint32_t gen) const;
  size_t count() const { return live_; }
  /// Objects made since the world began (tools tell spawn frames by it).
  uint64_t made() const { return made_; }
  /// Grows with every change to the scene's shape: an object made, destroyed, moved in the tree or
  /// switched on or off, a component added or switched. Services that cache what they found in the
  /// scene (the interface layout) look again when it moved.
  uint64_t changes() const { return changes_; }
  void changed() { ++changes_; }
  const std::vector<GameObject*>& roots() const { return roots_; }

  /// First object in scene order by name, or by path when the text holds a '/' (the first root of
  /// that name counts). Active objects only unless asked. Indexed: costs the objects of that name.
  GameObject* find(std::string_view nameOrPath, bool includeInactive = false) const;
  /// First object in scene order with the tag. Indexed: costs the objects with that tag.
  GameObject* findWithTag(std::string_view tag, bool includeInactive = false) const;
  /// Every object with the tag, in no particular order (nullptr when none).
  const std::vector<GameObject*>* allWithTag(std::string_view tag) const { return tags_.find(tag); }
  /// Every live component of exactly class T (not of classes derived from it), in no particular
  /// order: services find their cameras and canvases without walking the scene.
  /// Found by a number the class gets at its first use, not by hashing its name: services ask
  /// every frame.
  template <class T>
  const std::vector<Component*>& componentsOf() const {
    const uint32_t n = classNumber<T>();
    if (n >= listsByClass_.size() || !listsByClass_[n]) return listFor(n, typeid(T));
    return *listsByClass_[n];
  }
  /// True when `a` comes before `b` in scene order (depth first, children in order).
  bool before(const GameObject& a, const GameObject& b) const;

  /// Every object in scene order (depth first, children by index). `fn` may change the scene: what
  /// it adds under objects not yet reached is walked too.
  template <class Fn>
  void forEach(Fn&& fn) const {
    for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i], fn);
  }

  /// Requests destruction at the next flush, or once `delay` seconds of game time have passed.
  /// A second request never postpones the first.
  void destroy(GameObject& object, double delay = 0);
  /// Carries out destructions that are due: immediate ones and delayed ones whose time came.
  void flushDestroyed();
  /// Scene change: destroys every object not kept across loads, right now. Requests that name a
  /// surviving object stand.
  void destroyAllButPersistent();

  // Handler phases, called by the loop.
  void runStarts();
  void runPhysicsStep();
  void runFrame();
  void runDebugDraw(DebugDraw& draw);

  /// Before a trigger entry or contact reaches `b`: false when it must not (dead, inactive, or
  /// made after the event was gathered: `serial` is behaviourSerial() then); runs its start first
  /// when that is still due, so no handler ever comes before start.
  bool readyForEvent(Behaviour& b, uint64_t serial);
  /// Grows with every behaviour made; events remember it to skip behaviours born after them.
  uint64_t behaviourSerial() const { return nextSerial_; }

  /// Game code is running (any handler, also one called between frames: on load at activation,
  /// a button, a sequence's first steps). Scene replacement and frames are refused then.
  bool inHandler() const { return handlerDepth_ > 0; }
  /// Brackets game code that the platform calls outside the handler walks.
  class HandlerScope {
   public:
    explicit HandlerScope(World& world) : world_(world) { ++world_.handlerDepth_; }
    ~HandlerScope() { --world_.handlerDepth_; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

   private:
    World& world_;
  };

  /// While a batch is open, on-load handlers wait; closing the outermost batch runs them in order.
  /// Scene builds and template copies are batches, so builders set fields before on load.
  void beginBatch() { ++batchDepth_; }
  void endBatch();

  // Object-model callbacks.
  void componentAdded(Component& component);
  void activeChanged(GameObject& object);
  void renamed(GameObject& object, std::string name);
  void retagged(GameObject& object, std::string tag);
  uint64_t nextOrder() { return ++nextOrder_; }

 private:
  friend class GameObject;
  struct Slot {
    std::unique_ptr<GameObject> object;
    uint32_t gen = 1;
  };
  template <class Fn>
  static void walk(GameObject& o, Fn& fn) {
    fn(o);
    for (size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i], fn);
  }
  GameObject* firstOf(const std::vector<GameObject*>* list, bool includeInactive, bool rootsOnly) const;
  void destroyNow(GameObject& object);
  void reserveBySlots();
  void collect(GameObject& object, std::vector<GameObject*>& out) const;
  void loadIfDue(Behaviour& behaviour);
  void load(Behaviour& behaviour);
  void start(Behaviour& behaviour);
  void compact();
  void unlistType(Component& component);
  bool runnable(const Behaviour& b) const { return !b.dead_ && b.started_ && b.isActiveAndEnabled(); }

  Engine& engine_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  std::vector<GameObject*> roots_;
  size_t live_ = 0;
  uint64_t made_ = 0;
  uint64_t changes_ = 0;
  uint64_t startsLookedAt_ = std::numeric_limits<uint64_t>::max();  // changes_ at the last start walk
  uint64_t nextOrder_ = 0;
  uint64_t nextSerial_ = 0;
  template <class T>
  static uint32_t classNumber() {
    static const uint32_t n = nextClassNumber();
    return n;
  }
  static uint32_t nextClassNumber();
  const std::vector<Component*>& listFor(uint32_t classNumber, const std::type_info& type) const;

  // Lists are made at a class's first component or first question and never dropped, so the
  // pointers by class number stay good.
  mutable std::unordered_map<std::type_index, std::vector<Component*>> byType_;
  mutable std::vector<std::vector<Component*>*> listsByClass_;
  ObjectIndex names_{&GameObject::nameSlot_};
  ObjectIndex tags_{&GameObject::tagSlot_};

  std::vector<Behaviour*> behaviours_;  // creation order
  // Those with a frame or a step handler, in creation order: the walks touch no other behaviour.
  std::vector<Behaviour*> frameWalk_;
  std::vector<Behaviour*> stepWalk_;
  std::vector<Behaviour*> pendingStart_;  // not started yet
  std::vector<Behaviour*> pendingLoad_;   // waiting for the batch to close
  std::vector<Component*> pendingBuilt_;  // added in the open batch, waiting for its end
  int batchDepth_ = 0;
  int handlerDepth_ = 0;
  bool needsCompact_ = false;

  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<ObjectRef> destroyNow_;
  std::vector<ObjectRef> destroyLater_;
  std::vector<ObjectRef> scratchRefs_;   // reused by the flush
  std::vector<GameObject*> doomedTree_;  // reused by destroyNow
  std::vector<double> destroyDue_;       // by slot index; +inf when none
};

}  // namespace sky
