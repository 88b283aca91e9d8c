#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

// Box2D times every step, island and sub-step for its profile, two clock reads each (every kinematic
// walker is an island of its own), and nobody reads the profile. These definitions stand in for the
// library's: it calls its timer through the dynamic linker (or the linker never pulls the library's
// own from a static archive), so the step reads no clock. The physics tests fail when the library's
// timers come back (a profile with a time in it).
b2Timer::b2Timer() = default;
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0; }

namespace sky {

namespace {
b2BodyType toBox2D(BodyType type) {
  switch (type) {
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
    case BodyType::Dynamic:
      break;
  }
  return b2_dynamicBody;
}

b2Vec2 toBox2D(Vec2 v) { return {v.x, v.y}; }

bool inReach(float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; }
bool inReach(b2Vec2 v, float limit) { return inReach(v.x, limit) && inReach(v.y, limit); }

// Box2D caps a finite speed at its largest move per step, so only NaN and infinity break one.
bool sane(const b2Body& body) {
  return inReach(body.GetPosition(), Physics2D::kMaxDistance) && std::isfinite(body.GetAngle()) &&
         body.GetLinearVelocity().IsValid() && std::isfinite(body.GetAngularVelocity());
}
}  // namespace

PhysicsWorld::PhysicsWorld() { createWorld(); }

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the service (not in an engine) must not reach back into it.
  for (Rigidbody2D* rb : bodies_) {
    rb->physics_ = nullptr;
    rb->body_ = nullptr;
    rb->colliders_.clear();
  }
  for (const Watched& w : colliders_) {
    Collider2D* c = w.collider;
    c->physics_ = nullptr;
    c->fixture_ = nullptr;
    c->ownBody_ = nullptr;
    c->attached_ = nullptr;
  }
}

void PhysicsWorld::createWorld() {
  world_ = std::make_unique<b2World>(b2Vec2(0, Physics2D::kGravity));
  world_->SetAllowSleeping(false);  // a sleeping body misses sensor overlaps
  world_->SetContinuousPhysics(true);
  world_->SetContactListener(&listener_);
  world_->SetContactFilter(&listener_);
}

// ---- bodies ----

void PhysicsWorld::add(Rigidbody2D& rb) {
  rb.physics_ = this;
  rb.index_ = bodies_.size();
  bodies_.push_back(&rb);
  reserveScratch();
  refresh(rb);
}

void PhysicsWorld::remove(Rigidbody2D& rb) {
  for (Collider2D* c : rb.colliders_) {
    // The fixture goes down with the body; the collider finds a new home before the next step.
    if (c->fixture_) {
      pairs_.forget(c->slot_);
      if (locked()) c->fixture_->GetUserData().pointer = 0;
      c->fixture_ = nullptr;
    }
    c->attached_ = nullptr;
    markDirty(*c);
  }
  rb.colliders_.clear();
  if (rb.body_) {
    rb.velocity_ = {rb.body_->GetLinearVelocity().x, rb.body_->GetLinearVelocity().y};
    destroyBody(rb.body_);
    rb.body_ = nullptr;
  }
  bodies_[rb.index_] = bodies_.back();
  bodies_[rb.index_]->index_ = rb.index_;
  bodies_.pop_back();
  if (rb.dirty_) std::erase(dirtyBodies_, &rb);
  rb.dirty_ = false;
  rb.physics_ = nullptr;
}

void PhysicsWorld::refresh(Rigidbody2D& rb) {
  if (locked()) return markDirty(rb);
  rb.dirty_ = false;
  if (!rb.body_) {
    createBody(rb);
    rehomeColliders(rb.gameObject());
    return;
  }
  b2Body& body = *rb.body_;
  const b2BodyType type = toBox2D(rb.type_);
  if (body.GetType() != type) body.SetType(type);
  body.SetGravityScale(rb.gravityScale_);
  if (body.IsFixedRotation() != rb.fixedRotation_) body.SetFixedRotation(rb.fixedRotation_);
  body.SetBullet(rb.bullet_);
  const bool on = rb.isActiveAndEnabled();
  if (body.IsEnabled() != on) {
    body.SetEnabled(on);
    // Out of the world its colliders overlap nothing; back in, they look afresh.
    for (Collider2D* c : rb.colliders_) on ? markMoved(*c) : pairs_.forget(c->slot_);
  }
  applyMass(rb);
}

void PhysicsWorld::createBody(Rigidbody2D& rb) {
  const Pose pose = poseOf(rb.gameObject());
  b2BodyDef def;
  def.type = toBox2D(rb.type_);
  def.position = toBox2D(pose.position);
  def.angle = pose.angle;
  if (rb.type_ != BodyType::Static) def.linearVelocity = toBox2D(rb.velocity_);
  def.gravityScale = rb.gravityScale_;
  def.fixedRotation = rb.fixedRotation_;
  def.bullet = rb.bullet_;
  def.allowSleep = false;
  def.enabled = rb.isActiveAndEnabled();
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  rb.body_ = world_->CreateBody(&def);
  rb.posePosition_ = pose.position;
  rb.poseAngle_ = pose.angle;
  rb.previous_ = rb.current_ = pose.position;
  const Stamp stamp = stampOf(rb.gameObject());
  rb.stamp_ = stamp.moves;
  rb.lineage_ = stamp.lineage;
  rb.form_ = stamp.form;
  rb.formAngle_ = pose.angle;
  applyMass(rb);
}

void PhysicsWorld::applyMass(Rigidbody2D& rb) {
  // Box2D derives mass from density and area; the game wants the mass it set, whatever the size.
  if (!rb.body_ || rb.body_->GetType() != b2_dynamicBody) return;
  // Box2D also leaves a body without fixtures massless, and gravity then never moves it.
  b2MassData data;
  rb.body_->GetMassData(&data);
  if (data.mass == rb.mass_) return;
  data.I = data.mass > 0 ? data.I * (rb.mass_ / data.mass) : 0;
  data.mass = rb.mass_;
  rb.body_->SetMassData(&data);
}

void PhysicsWorld::moveBody(Rigidbody2D& rb, Stamp stamp) {
  // An object only shifted (a walker moved by code every frame) turned no further: its angle stands.
  const Transform& t = rb.gameObject().transform();
  const bool sameForm = stamp.form == rb.form_ && stamp.lineage == rb.lineage_;
  const Pose pose{t.position().xy(), sameForm ? rb.formAngle_ : planarAngle(t.rotation())};
  rb.stamp_ = stamp.moves;
  rb.lineage_ = stamp.lineage;
  rb.form_ = stamp.form;
  rb.formAngle_ = pose.angle;
  if (pose.position == rb.posePosition_ && pose.angle == rb.poseAngle_) return;
  if (!inReach(toBox2D(pose.position), Physics2D::kMaxDistance)) {
    // Box2D loses all precision out there: the object goes back to where its body is.
    warnOnce(rb, "was moved out of range");
    Transform& t = rb.gameObject().transform();
    t.setPosition({rb.posePosition_.x, rb.posePosition_.y, t.position().z});
    rb.stamp_ = stampOf(rb.gameObject()).moves;
    return;
  }
  rb.body_->SetTransform(toBox2D(pose.position), pose.angle);
  rb.posePosition_ = pose.position;
  rb.poseAngle_ = pose.angle;
  rb.previous_ = rb.current_ = pose.position;  // a teleport is not drawn as motion
  for (Collider2D* c : rb.colliders_) markMoved(*c);
}

bool PhysicsWorld::keepSane(Rigidbody2D& rb) {
  b2Body& body = *rb.body_;
  if (sane(body)) return true;
  // Left broken, every later step would carry it on (and setVelocity refuses what it reads back).
  // The colliders stand where they stood last step, so their overlaps are as they were.
  warnOnce(rb, "broke (non-finite speed or place, or out of range) and was put back at rest");
  body.SetTransform(toBox2D(rb.posePosition_), rb.poseAngle_);
  body.SetLinearVelocity({0, 0});
  body.SetAngularVelocity(0);
  rb.previous_ = rb.current_ = rb.posePosition_;
  return false;
}

void PhysicsWorld::warnOnce(Rigidbody2D& rb, const char* what) {
  if (rb.warned_) return;
  rb.warned_ = true;
  rb.engine().log().warning("physics: the body of '" + rb.gameObject().path() + "' " + what);
}

void PhysicsWorld::destroyBody(b2Body* body) {
  if (!locked()) return world_->DestroyBody(body);
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->GetUserData().pointer = 0;
  body->GetUserData().pointer = 0;
  doomedBodies_.push_back(body);
}

// ---- colliders ----

void PhysicsWorld::add(Collider2D& collider) {
  collider.physics_ = this;
  collider.id_ = nextId_++;
  collider.slot_ = pairs_.open();
  collider.index_ = colliders_.size();
  colliders_.push_back({&collider, &collider.gameObject(), {}});
  reserveScratch();
  refresh(collider);
}

void PhysicsWorld::remove(Collider2D& collider) {
  attachTo(collider, nullptr);
  destroyFixture(collider);
  destroyOwnBody(collider);
  pairs_.close(collider.slot_);
  if (collider.moved_) std::erase(movedColliders_, &collider);
  collider.moved_ = false;
  colliders_[collider.index_] = colliders_.back();
  colliders_[collider.index_].collider->index_ = collider.index_;
  colliders_.pop_back();
  if (collider.dirty_) std::erase(dirtyColliders_, &collider);
  collider.dirty_ = false;
  collider.physics_ = nullptr;
}

Rigidbody2D* PhysicsWorld::nearestBody(const GameObject& object) const {
  for (const GameObject* o = &object; o; o = o->parent())
    if (Rigidbody2D* rb = o->get<Rigidbody2D>(); rb && rb->physics_ == this) return rb;
  return nullptr;
}

void PhysicsWorld::rehomeColliders(GameObject& object) {
  for (const auto& component : object.components())
    if (auto* c = dynamic_cast<Collider2D*>(component.get()); c && c->physics_ == this) refresh(*c);
  for (GameObject* child : object.children()) rehomeColliders(*child);
}

void PhysicsWorld::attachTo(Collider2D& collider, Rigidbody2D* rb) {
  if (collider.attached_ == rb) return;
  destroyFixture(collider);
  if (collider.attached_) std::erase(collider.attached_->colliders_, &collider);
  collider.attached_ = rb;
  if (rb) rb->colliders_.push_back(&collider);
}

void PhysicsWorld::refresh(Collider2D& c) {
  if (locked()) return markDirty(c);
  c.dirty_ = false;
  colliders_[c.index_].stamp = stampOf(c.gameObject());
  Rigidbody2D* rb = nearestBody(c.gameObject());
  attachTo(c, rb);
  if (rb || !c.ownsBody_) {
    destroyOwnBody(c);
  } else if (!c.ownBody_) {
    const Pose pose = poseOf(c.gameObject());
    b2BodyDef def;
    def.position = toBox2D(pose.position);
    def.angle = pose.angle;
    c.ownBody_ = world_->CreateBody(&def);
    c.ownPosition_ = pose.position;
    c.ownAngle_ = pose.angle;
  } else {
    syncOwnBody(c, false);
  }
  const bool on = c.isActiveAndEnabled();
  if (!rb && !c.ownsBody_) {
    if (c.fixture_ && (!on || c.builtTrigger_ != c.trigger_)) destroyFixture(c);
    if (on) placeShared(c);
    return;
  }
  b2Body* body = rb ? rb->body_ : c.ownBody_;
  if (!body) return;  // the Rigidbody2D's body is still queued; it re-homes its colliders
  // Switched off, or trigger flag changed: the old fixture goes, and with it its overlaps.
  if (c.fixture_ && (!on || c.builtTrigger_ != c.trigger_)) destroyFixture(c);
  if (!on) return;
  const GameObject& bodyObject = rb ? rb->gameObject() : c.gameObject();
  const BodyBox box = bodyBoxOf(c.gameObject(), c.localBox(), bodyObject);
  c.boxChain_ = chainBelow(c.gameObject(), bodyObject);
  if (!c.fixture_) return createFixture(c, *body, box);
  if (!(box == c.box_)) reshape(c, box);
  c.fixture_->SetFriction(c.friction_);
}

// ---- shared static bodies ----

b2Body& PhysicsWorld::sharedBodyWithRoom() {
  for (Shared& s : shared_)
    if (s.fixtures < kFixturesPerSharedBody) {
      ++s.fixtures;
      return *s.body;
    }
  b2BodyDef def;  // static, at the origin unturned: its fixtures' boxes are in world terms
  shared_.push_back({world_->CreateBody(&def), 1});
  return *shared_.back().body;
}

// On a shared body a collider is built where it stands. Moved before it stood through a step (a
// copy placed after it was made) it is built again there; moved after, it goes onto a body of its
// own for good, keeping the overlaps it is in.
void PhysicsWorld::placeShared(Collider2D& c) {
  const BodyBox box = worldBoxOf(c.gameObject(), c.localBox());
  if (c.fixture_ && c.shared_) {
    if (box == c.box_) return c.fixture_->SetFriction(c.friction_);
    destroyFixture(c, true);
    if (steps_ > c.sharedStep_) {
      c.ownsBody_ = true;
      return refresh(c);
    }
  }
  createFixture(c, sharedBodyWithRoom(), box);
  c.shared_ = true;
  c.sharedStep_ = steps_;
}

// A shared body left empty goes: no idle bodies linger after a level is cleared.
void PhysicsWorld::leaveShared(Collider2D& c, b2Body* body) {
  c.shared_ = false;
  for (Shared& s : shared_) {
    if (s.body != body || --s.fixtures > 0) continue;
    destroyBody(body);
    s = shared_.back();
    shared_.pop_back();
    return;
  }
}

void PhysicsWorld::follow(Collider2D& c, Stamp stamp) {
  // New parents may mean a new body to join; otherwise only the place or the shape changed.
  Stamp& known = colliders_[c.index_].stamp;
  if (c.dirty_ || stamp.lineage != known.lineage) return refresh(c);
  const bool shifted = stamp.form == known.form;  // neither turned nor scaled
  known = stamp;
  if (c.shared_) return placeShared(c);
  if (c.ownBody_) syncOwnBody(c, shifted);
  if (!c.fixture_) return;
  const GameObject& bodyObject = c.attached_ ? c.attached_->gameObject() : c.gameObject();
  // On its body's own object the box lies square in that frame: only a turn or a scale reshapes it;
  // below it, only a write on the way up to the body's object (an enemy's harm rides its walker).
  if (shifted && &bodyObject == &c.gameObject()) return;
  const uint64_t chain = chainBelow(c.gameObject(), bodyObject);
  if (shifted && chain == c.boxChain_) return;
  const BodyBox box = bodyBoxOf(c.gameObject(), c.localBox(), bodyObject);
  c.boxChain_ = chain;
  if (!(box == c.box_)) reshape(c, box);
}

void PhysicsWorld::syncOwnBody(Collider2D& c, bool shifted) {
  const Transform& t = c.gameObject().transform();
  const Pose pose{t.position().xy(), shifted ? c.ownAngle_ : planarAngle(t.rotation())};
  if (pose.position == c.ownPosition_ && pose.angle == c.ownAngle_) return;
  c.ownBody_->SetTransform(toBox2D(pose.position), pose.angle);
  c.ownPosition_ = pose.position;
  c.ownAngle_ = pose.angle;
  markMoved(c);
}

void PhysicsWorld::createFixture(Collider2D& c, b2Body& body, const BodyBox& box) {
  b2PolygonShape shape;
  shape.SetAsBox(box.halfSize.x, box.halfSize.y, toBox2D(box.center), box.angle);
  b2FixtureDef def;
  def.shape = &shape;
  def.density = 1;
  def.friction = c.friction_;
  def.isSensor = c.trigger_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  c.fixture_ = body.CreateFixture(&def);
  c.box_ = box;
  c.builtTrigger_ = c.trigger_;
  markMoved(c);
  if (c.attached_) applyMass(*c.attached_);
}

void PhysicsWorld::reshape(Collider2D& c, const BodyBox& box) {
  // Changed in place (Box2D allows it while the vertex count stays), so touching contacts go on.
  auto* shape = static_cast<b2PolygonShape*>(c.fixture_->GetShape());
  shape->SetAsBox(box.halfSize.x, box.halfSize.y, toBox2D(box.center), box.angle);
  c.box_ = box;
  b2Body* body = c.fixture_->GetBody();
  body->ResetMassData();
  if (c.attached_) applyMass(*c.attached_);
  body->SetTransform(body->GetPosition(), body->GetAngle());  // the broad phase takes the new bounds
  markMoved(c);
}

void PhysicsWorld::destroyFixture(Collider2D& c, bool keepPairs) {
  if (!c.fixture_) return;
  if (!keepPairs) pairs_.forget(c.slot_);
  b2Fixture* fixture = c.fixture_;
  b2Body* body = fixture->GetBody();
  c.fixture_ = nullptr;
  if (locked()) {
    fixture->GetUserData().pointer = 0;
    doomedFixtures_.push_back(fixture);
  } else {
    body->DestroyFixture(fixture);
    if (c.attached_) applyMass(*c.attached_);
  }
  if (c.shared_) leaveShared(c, body);
}

void PhysicsWorld::destroyOwnBody(Collider2D& c) {
  if (!c.ownBody_) return;
  if (c.fixture_ && c.fixture_->GetBody() == c.ownBody_) destroyFixture(c);
  destroyBody(c.ownBody_);
  c.ownBody_ = nullptr;
}

// ---- queued work ----

// Each list holds a collider or a body at most once a step (entries and events about once): room
// for all of them is taken as the world grows, in a frame that makes objects, never in one that
// only moves, destroys or switches them.
void PhysicsWorld::reserveScratch() {
  const size_t colliders = colliders_.capacity(), bodies = bodies_.capacity() + colliders;
  if (colliders <= movedColliders_.capacity() && bodies <= dirtyBodies_.capacity()) return;
  for (auto* list : {&movedColliders_, &dirtyColliders_, &refreshingColliders_}) list->reserve(colliders);
  for (auto* list : {&dirtyBodies_, &refreshingBodies_}) list->reserve(bodies);
  doomedFixtures_.reserve(colliders);
  doomedBodies_.reserve(bodies);
  found_.reserve(colliders);
  entered_.reserve(colliders);
  events_.reserve(colliders);
  dispatching_.reserve(colliders);
}

void PhysicsWorld::markDirty(Rigidbody2D& rb) {
  if (rb.dirty_) return;
  rb.dirty_ = true;
  dirtyBodies_.push_back(&rb);
}

void PhysicsWorld::markDirty(Collider2D& c) {
  if (c.dirty_) return;
  c.dirty_ = true;
  dirtyColliders_.push_back(&c);
}

void PhysicsWorld::markMoved(Collider2D& c) {
  if (!c.fixture_ || c.moved_) return;
  c.moved_ = true;
  movedColliders_.push_back(&c);
}

void PhysicsWorld::applyQueued() {
  for (b2Fixture* f : doomedFixtures_)
    if (std::find(doomedBodies_.begin(), doomedBodies_.end(), f->GetBody()) == doomedBodies_.end())
      f->GetBody()->DestroyFixture(f);
  doomedFixtures_.clear();
  for (b2Body* b : doomedBodies_) world_->DestroyBody(b);
  doomedBodies_.clear();
  // A body made here re-homes colliders, which may queue nothing more but may clear their flags.
  while (!dirtyBodies_.empty() || !dirtyColliders_.empty()) {
    refreshingBodies_.swap(dirtyBodies_);
    for (Rigidbody2D* rb : refreshingBodies_)
      if (rb->dirty_) refresh(*rb);
    refreshingBodies_.clear();
    refreshingColliders_.swap(dirtyColliders_);
    for (Collider2D* c : refreshingColliders_)
      if (c->dirty_) refresh(*c);
    refreshingColliders_.clear();
  }
}

void PhysicsWorld::adopt(Engine& engine) {
  std::vector<Rigidbody2D*> bodies;
  std::vector<Collider2D*> colliders;
  engine.world().forEach([&](GameObject& o) {
    for (const auto& component : o.components()) {
      if (auto* rb = dynamic_cast<Rigidbody2D*>(component.get()); rb && !rb->physics_) bodies.push_back(rb);
      if (auto* c = dynamic_cast<Collider2D*>(component.get()); c && !c->physics_) colliders.push_back(c);
    }
  });
  for (Rigidbody2D* rb : bodies) add(*rb);
  for (Collider2D* c : colliders)
    if (!c->physics_) add(*c);
}

void PhysicsWorld::reset() {
  for (Rigidbody2D* rb : bodies_) {
    if (rb->body_) rb->velocity_ = {rb->body_->GetLinearVelocity().x, rb->body_->GetLinearVelocity().y};
    rb->body_ = nullptr;
    rb->colliders_.clear();
    rb->dirty_ = false;
  }
  for (const Watched& w : colliders_) {
    Collider2D* c = w.collider;
    c->fixture_ = nullptr;
    c->ownBody_ = nullptr;
    c->attached_ = nullptr;
    c->dirty_ = false;
    c->moved_ = false;
    c->shared_ = false;
  }
  shared_.clear();
  movedColliders_.clear();
  dirtyBodies_.clear();
  dirtyColliders_.clear();
  doomedFixtures_.clear();
  doomedBodies_.clear();
  events_.clear();
  pairs_.clear();
  listener_.clear();
  createWorld();
  for (Rigidbody2D* rb : bodies_) createBody(*rb);
  for (const Watched& w : colliders_) refresh(*w.collider);
}

}  // namespace sky
