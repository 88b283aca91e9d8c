#pragma once
// Internal to engine/physics: the Box2D world behind Physics2D and the bookkeeping of its components.
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/contact_listener.h"
#include "engine/physics/events.h"
#include "engine/physics/pose.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/trigger_pairs.h"

namespace sky {

class Engine;

/// Keeps Box2D in step with the components: bodies and fixtures are made, changed and destroyed at
/// once when the world is not stepping, and queued for just after the step when it is.
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Components register through these from their attach hooks.
  void add(Rigidbody2D& body);
  void remove(Rigidbody2D& body);
  /// Brings the Box2D body in line with the component's settings and active state.
  void refresh(Rigidbody2D& body);
  void add(Collider2D& collider);
  void remove(Collider2D& collider);
  /// Brings the fixture in line: which body it joins, whether it exists, its shape and flags.
  void refresh(Collider2D& collider);

  /// Registers components that were attached before the service was added to the engine.
  void adopt(Engine& engine);
  /// One step: sync moved objects, step Box2D, write positions back, test trigger overlaps.
  void step(float dt);
  /// Hands the step's events to the behaviours of both objects.
  void dispatch();
  /// A fresh b2World; the registered components (kept across the load) move into it.
  void reset();

  void debugDraw(DebugDraw& draw) const;
  int bodyCount() const { return world_->GetBodyCount(); }
  bool locked() const { return world_->IsLocked(); }

 private:
  void createWorld();
  void createBody(Rigidbody2D& rb);
  void applyMass(Rigidbody2D& rb);
  void moveBody(Rigidbody2D& rb, Stamp stamp);
  bool keepSane(Rigidbody2D& rb);
  void warnOnce(Rigidbody2D& rb, const char* what);
  void follow(Collider2D& collider, Stamp stamp);
  Rigidbody2D* nearestBody(const GameObject& object) const;
  void rehomeColliders(GameObject& object);
  void attachTo(Collider2D& collider, Rigidbody2D* rb);
  void createFixture(Collider2D& collider, b2Body& body, const BodyBox& box);
  void reshape(Collider2D& collider, const BodyBox& box);
  /// `keepPairs`: the collider is built again at once, and its overlaps go on.
  void destroyFixture(Collider2D& collider, bool keepPairs = false);
  void destroyOwnBody(Collider2D& collider);
  b2Body& sharedBodyWithRoom();
  void placeShared(Collider2D& collider);
  void leaveShared(Collider2D& collider, b2Body* body);
  void destroyBody(b2Body* body);
  /// `shifted`: the object has neither turned nor scaled since the last sync.
  void syncOwnBody(Collider2D& collider, bool shifted);
  void markDirty(Rigidbody2D& rb);
  void markDirty(Collider2D& collider);
  void markMoved(Collider2D& collider);
  void reserveScratch();
  void applyQueued();
  void syncMoved();
  void writeBack();
  void overlapTriggers();
  void listOverlaps(Collider2D& collider);
  void gather(const Collider2D& collider, const b2AABB& bounds);

  std::unique_ptr<b2World> world_;
  EventQueue events_;
  EventQueue dispatching_;  // the batch being handed out; handlers' new events go to events_
  TriggerPairs pairs_;
  ContactListener listener_{events_};

  std::vector<Rigidbody2D*> bodies_;
  // Still colliders without a body above them share static bodies at the origin, their boxes in
  // world terms: Box2D walks every body several times a step. A few dozen fixtures each, since
  // removing a fixture walks its body's list.
  struct Shared {
    b2Body* body = nullptr;
    uint32_t fixtures = 0;
  };
  static constexpr uint32_t kFixturesPerSharedBody = 64;
  std::vector<Shared> shared_;
  uint64_t steps_ = 0;
  // Every step looks at every collider's object: keep what it reads side by side.
  struct Watched {
    Collider2D* collider = nullptr;
    const GameObject* object = nullptr;
    Stamp stamp;  // as last synced
  };
  std::vector<Watched> colliders_;
  std::vector<Collider2D*> movedColliders_;  // to test for overlaps after the next step
  std::vector<Rigidbody2D*> dirtyBodies_;
  std::vector<Collider2D*> dirtyColliders_;
  std::vector<b2Fixture*> doomedFixtures_;
  std::vector<b2Body*> doomedBodies_;
  // Scratch kept from step to step, so that a warm world allocates nothing.
  std::vector<Rigidbody2D*> refreshingBodies_;
  std::vector<Collider2D*> refreshingColliders_;
  struct Found {
    b2Fixture* fixture;
    int32 proxy;
  };
  std::vector<Found> found_;
  const b2Body* foundFor_ = nullptr;  // found_ holds what every fixture of this body may meet now
  struct Entry {
    Collider2D* a;  // the trigger (the first by id when both are)
    Collider2D* b;
  };
  std::vector<Entry> entered_;
  uint32_t nextId_ = 1;
};

}  // namespace sky
