#include "engine/physics/contact_listener.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace sky {

Collider2D* colliderOf(const b2Fixture* fixture) {
  // Box2D 2.4 has no const accessor for fixture user data.
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

namespace {

// Whether a contact's normal is more across than up or down.
bool fromTheSide(b2Contact* contact) {
  if (contact->GetManifold()->pointCount == 0) return true;
  b2WorldManifold manifold;
  contact->GetWorldManifold(&manifold);
  return std::fabs(manifold.normal.x) >= std::fabs(manifold.normal.y);
}

// Lowest and highest y of a fixture's shape as it stands now (the polygon itself, without the skin).
void yRange(const b2Fixture* fixture, float& low, float& high) {
  const b2Transform& xf = fixture->GetBody()->GetTransform();
  const b2Shape* shape = fixture->GetShape();
  if (shape->GetType() != b2Shape::e_polygon) {
    b2AABB box;
    shape->ComputeAABB(&box, xf, 0);
    low = box.lowerBound.y;
    high = box.upperBound.y;
    return;
  }
  const auto* polygon = static_cast<const b2PolygonShape*>(shape);
  low = std::numeric_limits<float>::infinity();
  high = -low;
  for (int32 i = 0; i < polygon->m_count; ++i) {
    const float y = b2Mul(xf, polygon->m_vertices[i]).y;
    low = std::min(low, y);
    high = std::max(high, y);
  }
}

// A body meeting a one-way collider, as seen from the platform.
struct OneWayMeeting {
  bool feetBelowTop = false;
  float verticalSpeed = 0;  // the body's minus the platform's
};

// Fills `out` when one of the two colliders is one-way (the first one counts as the platform).
bool oneWayMeeting(const b2Contact* contact, OneWayMeeting& out) {
  const b2Fixture* platform = contact->GetFixtureA();
  const b2Fixture* body = contact->GetFixtureB();
  if (!colliderOf(platform)->oneWay()) std::swap(platform, body);
  if (!colliderOf(platform)->oneWay()) return false;
  float low = 0, high = 0, top = 0, bottom = 0;
  yRange(platform, bottom, top);
  yRange(body, low, high);
  out.feetBelowTop = low < top - ContactListener::kOneWayTolerance;
  out.verticalSpeed = body->GetBody()->GetLinearVelocity().y - platform->GetBody()->GetLinearVelocity().y;
  return true;
}

Vec2 vec(b2Vec2 v) { return {v.x, v.y}; }

}  // namespace

bool ContactListener::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  return !a->IsSensor() && !b->IsSensor() && b2ContactFilter::ShouldCollide(a, b);
}

void ContactListener::BeginContact(b2Contact* contact) {
  if (!colliderOf(contact->GetFixtureA()) || !colliderOf(contact->GetFixtureB())) return;
  SolidState state;
  OneWayMeeting meeting;
  if (oneWayMeeting(contact, meeting)) state.passing = meeting.verticalSpeed > 0 || meeting.feetBelowTop;
  stateOf(contact) = state;
}

void ContactListener::EndContact(b2Contact* contact) {
  for (size_t i = 0; i < solid_.size(); ++i) {
    if (solid_[i].first != contact) continue;
    solid_[i] = solid_.back();
    solid_.pop_back();
    return;
  }
}

ContactListener::SolidState& ContactListener::stateOf(const b2Contact* contact) {
  for (auto& [c, state] : solid_)
    if (c == contact) return state;
  return solid_.emplace_back(contact, SolidState{}).second;
}

void ContactListener::PreSolve(b2Contact* contact, const b2Manifold* /*oldManifold*/) {
  Collider2D* a = colliderOf(contact->GetFixtureA());
  Collider2D* b = colliderOf(contact->GetFixtureB());
  if (!a || !b) {
    contact->SetEnabled(false);
    return;
  }
  if ((a->sidesOnly() || b->sidesOnly()) && !fromTheSide(contact)) {
    contact->SetEnabled(false);  // Box2D enables it again at every update
    return;
  }
  SolidState& state = stateOf(contact);
  if (state.passing) {
    OneWayMeeting meeting;
    oneWayMeeting(contact, meeting);
    if (meeting.feetBelowTop || meeting.verticalSpeed >= 0) {
      contact->SetEnabled(false);  // Box2D enables it again at every update
      return;
    }
    state.passing = false;  // it came above the top and is coming down: a landing
  }
  if (state.reported) return;
  state.reported = true;

  b2WorldManifold manifold;
  contact->GetWorldManifold(&manifold);
  const int32 points = contact->GetManifold()->pointCount;
  b2Vec2 point(0, 0);
  for (int32 i = 0; i < points; ++i) point += manifold.points[i];
  if (points > 0) point *= 1.0f / float(points);

  PhysicsEvent event;
  event.a = a;
  event.b = b;
  event.velocityA = vec(contact->GetFixtureA()->GetBody()->GetLinearVelocity());
  event.velocityB = vec(contact->GetFixtureB()->GetBody()->GetLinearVelocity());
  event.normal = vec(manifold.normal);
  event.point = vec(point);
  events_.push_back(event);
}

}  // namespace sky
