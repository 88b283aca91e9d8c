#pragma once
// Internal to engine/physics: Box2D's callbacks, which only record what happened.
#include <box2d/box2d.h>

#include <unordered_map>

#include "engine/physics/events.h"
#include "engine/physics/trigger_pairs.h"

namespace sky {

/// Buffers trigger entries and contacts during the Box2D step and decides one-way passes.
///
/// A solid contact is reported from the first PreSolve that leaves it enabled (BeginContact also
/// fires for contacts that PreSolve disables, so it is no landing). Against a one-way collider the
/// contact is decided when it begins: a body rising, or with its feet below the top, passes, and the
/// contact stays disabled in every PreSolve until it ends, unless the body comes above the top and
/// moves down while still touching, which turns the pass into a landing.
class ContactListener : public b2ContactListener {
 public:
  /// Feet this far below the top still count as above it (contact skin and solver slop).
  static constexpr float kOneWayTolerance = 0.05f;

  ContactListener(EventQueue& events, TriggerPairs& pairs) : events_(events), pairs_(pairs) {}

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

  /// The world went away with its contacts.
  void clear() { solid_.clear(); }

 private:
  struct SolidState {
    bool passing = false;   // one-way and let through
    bool reported = false;  // the contact event went out
  };

  EventQueue& events_;
  TriggerPairs& pairs_;
  std::unordered_map<const b2Contact*, SolidState> solid_;
};

/// The collider a fixture belongs to, or nullptr while it is being taken down.
Collider2D* colliderOf(const b2Fixture* fixture);

}  // namespace sky
