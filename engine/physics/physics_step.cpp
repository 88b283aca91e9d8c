#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

namespace sky {

namespace {

// What a look through the tree found. Walks the broad phase's tree as b2World::QueryAABB does,
// with this callback built in rather than called through two layers of virtual calls per fixture.
template <class Found>
struct FixtureCollector {
  bool QueryCallback(int32 proxyId) {
    found.push_back({static_cast<const b2FixtureProxy*>(broadPhase.GetUserData(proxyId))->fixture, proxyId});
    return true;
  }
  const b2BroadPhase& broadPhase;
  std::vector<Found>& found;
};

// Box2D's exact overlap test calls shapes this close overlapping.
constexpr float kTouching = 10 * b2_epsilon;

// A polygon of four sides that lies square in the world: `out` takes its corners' bounds.
bool squareBox(const b2Fixture& fixture, b2AABB& out) {
  const b2Shape* shape = fixture.GetShape();
  if (shape->GetType() != b2Shape::e_polygon) return false;
  const auto& polygon = *static_cast<const b2PolygonShape*>(shape);
  const b2Transform& xf = fixture.GetBody()->GetTransform();
  if (polygon.m_count != 4 || xf.q.s != 0 || xf.q.c != 1) return false;
  for (int32 i = 0; i < 4; ++i)
    if (polygon.m_normals[i].x != 0 && polygon.m_normals[i].y != 0) return false;
  out.lowerBound = out.upperBound = polygon.m_vertices[0];
  for (int32 i = 1; i < 4; ++i) {
    out.lowerBound = b2Min(out.lowerBound, polygon.m_vertices[i]);
    out.upperBound = b2Max(out.upperBound, polygon.m_vertices[i]);
  }
  out.lowerBound += xf.p;
  out.upperBound += xf.p;
  return true;
}

// Box2D's exact test for two square boxes, without its distance solver: the gap between them (the
// straight one across a corner) against their skins.
bool squaresOverlap(const b2AABB& a, const b2AABB& b) {
  const float dx = std::max({b.lowerBound.x - a.upperBound.x, a.lowerBound.x - b.upperBound.x, 0.0f});
  const float dy = std::max({b.lowerBound.y - a.upperBound.y, a.lowerBound.y - b.upperBound.y, 0.0f});
  const float reach = 2 * b2_polygonRadius + kTouching;
  return dx * dx + dy * dy < reach * reach;
}

bool moves(const b2Body* body) { return body && body->IsEnabled() && body->GetType() != b2_staticBody; }

// Calls `fn` on every behaviour of the collider's object that may take an event gathered when the
// world's behaviour serial was `serial`: started first where that is still due, never one made
// after the event, never an inactive or disabled one. Handlers may change the scene meanwhile.
template <class Fn>
void sendTo(const Ref<Collider2D>& self, uint64_t serial, Fn fn) {
  Collider2D* collider = self.get();
  if (!collider) return;
  GameObject& object = collider->gameObject();
  World& world = object.world();
  const ObjectRef alive(object);
  const size_t n = object.components().size();  // components are only ever added
  for (size_t i = 0; i < n; ++i) {
    Component& c = *object.components()[i];
    if (!c.isBehaviour()) continue;
    auto& behaviour = static_cast<Behaviour&>(c);
    if (!world.readyForEvent(behaviour, serial)) continue;
    fn(behaviour);
    if (!alive.get()) return;
  }
}

void sendContact(const PhysicsEvent& e, bool flip, uint64_t serial) {
  const Ref<Collider2D>& self = flip ? e.b : e.a;
  const Ref<Collider2D>& other = flip ? e.a : e.b;
  const Vec2 relative = flip ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
  const Vec2 normal = flip ? e.normal * -1.0f : e.normal;
  sendTo(self, serial, [&](Behaviour& behaviour) {
    Collider2D* s = self.get();
    Collider2D* o = other.get();
    if (!s || !o) return;
    behaviour.onContact(Contact2D{s, o, o->attachedRigidbody(), relative, normal, e.point});
  });
}

void sendTrigger(const Ref<Collider2D>& self, const Ref<Collider2D>& other, uint64_t serial) {
  sendTo(self, serial, [&](Behaviour& behaviour) {
    if (Collider2D* o = other.get()) behaviour.onTriggerEnter(*o);
  });
}

// The world's behaviour serial as the batch is handed out: what handlers make from here on waits.
uint64_t serialOf(const EventQueue& batch) {
  for (const PhysicsEvent& e : batch)
    for (const Collider2D* c : {e.a.get(), e.b.get()})
      if (c) return c->gameObject().world().behaviourSerial();
  return 0;
}

}  // namespace

void PhysicsWorld::step(float dt) {
  applyQueued();
  syncMoved();
  world_->Step(dt, Physics2D::kVelocityIterations, Physics2D::kPositionIterations);
  applyQueued();
  writeBack();
  overlapTriggers();
  ++steps_;  // what was placed before this step has stood through one now
}

void PhysicsWorld::syncMoved() {
  for (Rigidbody2D* rb : bodies_) {
    const Stamp stamp = stampOf(rb->gameObject());
    if ((stamp.moves != rb->stamp_ || stamp.lineage != rb->lineage_) && rb->body_) moveBody(*rb, stamp);
  }
  for (const Watched& w : colliders_)  // following adds no collider: the list stays put
    if (!unmoved(*w.object, w.stamp)) follow(*w.collider, stampOf(*w.object));
}

void PhysicsWorld::writeBack() {
  for (Rigidbody2D* rb : bodies_) {
    b2Body* body = rb->body_;
    if (!moves(body) || !keepSane(*rb)) continue;
    const Vec2 position{body->GetPosition().x, body->GetPosition().y};
    const float angle = body->GetAngle();
    rb->previous_ = rb->current_;
    rb->current_ = position;
    const bool turned = !rb->fixedRotation_ && angle != rb->poseAngle_;
    if (position == rb->posePosition_ && !turned) continue;
    Transform& t = rb->gameObject().transform();
    t.setPosition({position.x, position.y, t.position().z});
    if (turned) t.setRotation(Quat::fromEuler({0, 0, (angle - rb->poseAngle_) * kRadToDeg}) * t.rotation());
    rb->posePosition_ = position;
    rb->poseAngle_ = angle;
    for (Collider2D* c : rb->colliders_) markMoved(*c);
  }
  // Our own writes are no moves by code: take the new stamps once every body is written back
  // (a body's write moves the objects of the bodies below it).
  for (Rigidbody2D* rb : bodies_) {
    if (!moves(rb->body_)) continue;
    rb->stamp_ = stampOf(rb->gameObject()).moves;
    for (Collider2D* c : rb->colliders_) {
      if (c->dirty_) continue;
      const Stamp now = stampOf(c->gameObject());
      colliders_[c->index_].stamp.moves = now.moves;
      colliders_[c->index_].stamp.form = now.form;  // a turned body turns what it carries
    }
  }
}

void PhysicsWorld::overlapTriggers() {
  // Only colliders that moved, changed or came in since the last test look, through the broad
  // phase; a pair where neither side moved overlaps as it did. Box2D makes no contacts between two
  // bodies that are not dynamic, so its sensor contacts cannot serve.
  foundFor_ = nullptr;  // the tree moved since the last test
  for (Collider2D* c : movedColliders_) {
    c->moved_ = false;
    if (!c->fixture_) continue;
    pairs_.begin(c->slot_);
    if (c->fixture_->GetBody()->IsEnabled()) listOverlaps(*c);
    pairs_.end(c->slot_);
  }
  movedColliders_.clear();
  // Whichever side found it, an entry comes out in the same place.
  std::sort(entered_.begin(), entered_.end(), [](const Entry& x, const Entry& y) {
    return x.a->id_ != y.a->id_ ? x.a->id_ < y.a->id_ : x.b->id_ < y.b->id_;
  });
  for (const Entry& e : entered_) {
    PhysicsEvent event;
    event.trigger = true;
    event.a = e.a;
    event.b = e.b;
    events_.push_back(event);
  }
  entered_.clear();
}

void PhysicsWorld::listOverlaps(Collider2D& c) {
  const b2Fixture* fixture = c.fixture_;
  const b2Body* body = fixture->GetBody();
  const b2Shape* shape = fixture->GetShape();
  b2AABB bounds;
  shape->ComputeAABB(&bounds, body->GetTransform(), 0);
  gather(c, bounds);
  // The tree's boxes are fattened; the fixtures' own boxes (at most the sweep of their last step)
  // turn most of what it finds away before the exact test. A hair of room keeps what the exact test
  // calls touching.
  b2AABB near = bounds;
  near.lowerBound -= b2Vec2(kTouching, kTouching);
  near.upperBound += b2Vec2(kTouching, kTouching);
  const b2BroadPhase& broadPhase = world_->GetContactManager().m_broadPhase;
  b2AABB square;
  const bool isSquare = squareBox(*fixture, square);
  for (const Found& found : found_) {
    const b2Fixture* f = found.fixture;
    const b2Body* otherBody = f->GetBody();
    // A solid collider looks for triggers only. Colliders of one Rigidbody2D never meet; still ones
    // on a shared body do.
    if ((!fixture->IsSensor() && !f->IsSensor()) || f == fixture || (otherBody == body && c.attached_))
      continue;
    // What a look with this fixture's own box finds, where the look served its whole body.
    if (!b2TestOverlap(broadPhase.GetFatAABB(found.proxy), bounds)) continue;
    Collider2D* other = colliderOf(f);
    if (!other) continue;
    if (!b2TestOverlap(near, f->GetAABB(0))) continue;
    b2AABB otherSquare;
    if (!(isSquare && squareBox(*f, otherSquare)
              ? squaresOverlap(square, otherSquare)
              : b2TestOverlap(shape, 0, f->GetShape(), 0, body->GetTransform(), otherBody->GetTransform())))
      continue;
    if (!pairs_.overlaps(c.slot_, other->slot_)) continue;
    const bool first = fixture->IsSensor() && (!f->IsSensor() || c.id_ < other->id_);
    entered_.push_back(first ? Entry{&c, other} : Entry{other, &c});
  }
}

// The colliders of one Rigidbody2D move together and are tested one after the other (an enemy's
// walker and harm, the player and its hit area): one look through the tree, over the box of all
// of them, serves each. Nothing moves in the tree while the test runs.
void PhysicsWorld::gather(const Collider2D& c, const b2AABB& bounds) {
  const b2Body* body = c.fixture_->GetBody();
  if (c.attached_ && body == foundFor_) return;
  b2AABB box = bounds;
  if (c.attached_)
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      if (f == c.fixture_) continue;
      b2AABB other;
      f->GetShape()->ComputeAABB(&other, body->GetTransform(), 0);
      box.Combine(other);
    }
  foundFor_ = c.attached_ ? body : nullptr;
  found_.clear();
  const b2BroadPhase& broadPhase = world_->GetContactManager().m_broadPhase;
  FixtureCollector<Found> collector{broadPhase, found_};
  broadPhase.Query(&collector, box);
}

void PhysicsWorld::dispatch() {
  if (events_.empty()) return;
  // Both buffers keep their capacity from step to step: no allocation once warm.
  dispatching_.clear();
  dispatching_.swap(events_);
  const uint64_t serial = serialOf(dispatching_);
  for (size_t i = 0; i < dispatching_.size(); ++i) {
    const PhysicsEvent e = dispatching_[i];  // a handler that makes colliders may grow this list's room
    if (e.trigger) {
      sendTrigger(e.a, e.b, serial);
      sendTrigger(e.b, e.a, serial);
    } else {
      sendContact(e, false, serial);
      sendContact(e, true, serial);
    }
  }
  dispatching_.clear();
}

void PhysicsWorld::debugDraw(DebugDraw& draw) const {
  for (const Watched& w : colliders_) {
    const Collider2D* c = w.collider;
    if (!c->fixture_ || c->fixture_->GetShape()->GetType() != b2Shape::e_polygon) continue;
    const b2Body* body = c->fixture_->GetBody();
    if (!body->IsEnabled()) continue;
    float r = 1, g = 1, b = 1;
    if (c->trigger_)
      r = 0.3f, b = 0.3f;
    else if (c->oneWay_)
      b = 0.2f;
    else if (body->GetType() != b2_staticBody)
      g = 0.6f, b = 0.2f;
    const auto* polygon = static_cast<const b2PolygonShape*>(c->fixture_->GetShape());
    const float z = c->gameObject().transform().position().z;
    for (int32 i = 0; i < polygon->m_count; ++i) {
      const b2Vec2 p = b2Mul(body->GetTransform(), polygon->m_vertices[i]);
      const b2Vec2 q = b2Mul(body->GetTransform(), polygon->m_vertices[(i + 1) % polygon->m_count]);
      draw.line({p.x, p.y, z}, {q.x, q.y, z}, r, g, b);
    }
  }
}

}  // namespace sky
