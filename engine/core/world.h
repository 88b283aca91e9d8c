#pragma once
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace sky {

class Engine;

/// Owns every scene object of an engine, in scene order, and runs the handlers of their behaviours.
/// Handles resolve through it. Objects created or destroyed during a phase never disturb the
/// iteration of that phase: new ones wait for their start, destructions wait for the flush.
class World {
 public:
  explicit World(Engine& engine);
  ~World();

  Engine& engine() const { return engine_; }

  /// Creates an active object, as a root or as the last child of `parent`.
  GameObject& create(std::string name, GameObject* parent = nullptr);
  GameObject* resolve(uint32_t index, uint32_t gen) const;
  size_t count() const { return live_; }
  const std::vector<GameObject*>& roots() const { return roots_; }

  /// First object by name, or by path when the text holds a '/'. Active objects only unless asked.
  GameObject* find(std::string_view nameOrPath, bool includeInactive = false) const;
  GameObject* findWithTag(std::string_view tag, bool includeInactive = false) const;
  /// First object in scene order that `match` accepts.
  GameObject* findFirst(const std::function<bool(const GameObject&)>& match,
                        bool includeInactive = false) const;
  /// Every object in scene order (depth first, children by index).
  void forEach(const std::function<void(GameObject&)>& fn) const;

  /// Requests destruction at the next flush, or once `delay` seconds of game time have passed.
  /// A second request never postpones the first.
  void destroy(GameObject& object, double delay = 0);
  /// Carries out destructions that are due: immediate ones and delayed ones whose time came.
  void flushDestroyed();
  /// Scene change: destroys every object not kept across loads, right now.
  void destroyAllButPersistent();

  // Handler phases, called by the loop.
  void runStarts();
  void runPhysicsStep();
  void runFrame();
  void runDebugDraw(DebugDraw& draw);

  /// While a batch is open, on-load handlers wait; closing the outermost batch runs them in order.
  /// Scene builds and template copies are batches, so builders set fields before on load.
  void beginBatch() { ++batchDepth_; }
  void endBatch();

  // Object-model callbacks.
  void componentAdded(Component& component);
  void activeChanged(GameObject& object);

 private:
  friend class GameObject;
  struct Slot {
    std::unique_ptr<GameObject> object;
    uint32_t gen = 1;
  };
  void destroyNow(GameObject& object);
  void collect(GameObject& object, std::vector<GameObject*>& out) const;
  void loadIfDue(Behaviour& behaviour);
  void compact();
  bool runnable(const Behaviour& b) const { return !b.dead_ && b.started_ && b.isActiveAndEnabled(); }

  Engine& engine_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  std::vector<GameObject*> roots_;
  size_t live_ = 0;

  std::vector<Behaviour*> behaviours_;    // creation order
  std::vector<Behaviour*> pendingStart_;  // not started yet
  std::vector<Behaviour*> pendingLoad_;   // waiting for the batch to close
  int batchDepth_ = 0;
  bool needsCompact_ = false;

  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<ObjectRef> destroyNow_;
  std::vector<ObjectRef> destroyLater_;
  std::vector<double> destroyDue_;  // by slot index; +inf when none
};

}  // namespace sky
