#pragma once
// Internal to engine/physics: Box2D's callbacks, which only record what happened.
#include <box2d/box2d.h>

#include <utility>
#include <vector>

#include "engine/physics/events.h"

namespace sky {

/// Buffers contacts during the Box2D step and decides one-way passes. Triggers are not its business:
/// the engine's own overlap test reports them all (Box2D sees no pair of two non-dynamic bodies, and
/// one source keeps each entry single when a body changes type), so the filter keeps Box2D from
/// making sensor contacts at all.
///
/// A solid contact is reported from the first PreSolve that leaves it enabled (BeginContact also
/// fires for contacts that PreSolve disables, so it is no landing). Against a one-way collider the
/// contact is decided when it begins: a body rising, or with its feet below the top, passes, and the
/// contact stays disabled in every PreSolve until it ends, unless the body comes above the top and
/// moves down while still touching, which turns the pass into a landing.
class ContactListener : public b2ContactListener, public b2ContactFilter {
 public:
  /// Feet this far below the top still count as above it (contact skin and solver slop).
  static constexpr float kOneWayTolerance = 0.05f;

  explicit ContactListener(EventQueue& events) : events_(events) { solid_.reserve(kFirstContacts); }

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

  /// Solid contacts it keeps room for from the start.
  static constexpr size_t kFirstContacts = 64;

  /// The world went away with its contacts.
  void clear() { solid_.clear(); }

 private:
  struct SolidState {
    bool passing = false;   // one-way and let through
    bool reported = false;  // the contact event went out
  };

  /// The state of a live contact, made when first asked for.
  SolidState& stateOf(const b2Contact* contact);

  EventQueue& events_;
  // Few solid contacts live at once: a flat list keeps their bookkeeping off the heap once warm.
  std::vector<std::pair<const b2Contact*, SolidState>> solid_;
};

/// The collider a fixture belongs to, or nullptr while it is being taken down.
Collider2D* colliderOf(const b2Fixture* fixture);

}  // namespace sky
