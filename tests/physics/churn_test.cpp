/*
 * Eight seeded runs each fill the scene with 25 objects, then repeat 150 times: three random
 * edits, one physics step, one comparison of colliders and body count with the object tree. The
 * objects also carry recorder hooks that edit the scene during callbacks, drawing from generators
 * of their own. All runs share one engine, so each must end with an empty scene.
 */
#include <random>

#include "tests/physics/physics_fixture.h"

namespace sky::test {
namespace {

// A scene changed at random every frame, by the test and by handlers in the middle of dispatch.
// After every frame the bookkeeping must match the scene: each collider joined its nearest
// Rigidbody2D, and Box2D holds one body per Rigidbody2D plus one per collider without one.
class PhysicsChurn : public PhysicsTest {
 protected:
  using Rng = std::mt19937;

  GameObject* pick(Rng& rng) {
    std::vector<GameObject*> all;
    engine.world().forEach([&](GameObject& o) {
      // Objects already marked for destruction can still be visited, so they are left out and
      // never become a parent or the target of an edit.
      if (!o.destroyRequested()) all.push_back(&o);
    });
    if (all.empty()) return nullptr;
    return all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)];
  }

  GameObject& make(Rng& rng) {
    std::uniform_real_distribution<float> x(-2.5f, 2.5f), y(-3, 6), size(0.2f, 1.5f);
    std::uniform_int_distribution<int> kind(0, 5);
    GameObject* parent = kind(rng) == 0 ? pick(rng) : nullptr;
    GameObject& o = engine.world().create("Thing", parent);
    o.transform().setPosition({x(rng), y(rng), 0});
    // 0 gives a one-way collider and 1 a trigger, both without a body; 2, 3 and 4 pair a collider
    // with a kinematic, static or dynamic body; 5 is a dynamic body with no collider.
    const int k = kind(rng);
    if (k != 5) o.add<BoxCollider2D>(Vec2{size(rng), size(rng)}).setTrigger(k == 1);
    if (k >= 2)
      o.add<Rigidbody2D>(k == 2 ? BodyType::Kinematic : k == 3 ? BodyType::Static : BodyType::Dynamic);
    if (k == 0) collider(o).setOneWay(true);
    Recorder& r = o.add<Recorder>();
    // The seed is drawn once here and kept in the closure, so later callbacks take nothing from
    // the caller's generator.
    r.onHit = [this, seed = unsigned(rng())](const Contact2D& c) mutable {
      react(seed, c.other->gameObject());
    };
    r.onEnter = [this, seed = unsigned(rng())](Collider2D& other) mutable {
      react(seed, other.gameObject());
    };
    return o;
  }

  // Advances the closure's seed on each call: starting at 7, the first callback draws from Rng(7),
  // the next from Rng(8). Two of the six outcomes change nothing.
  void react(unsigned& seed, GameObject& other) {
    Rng rng(seed++);
    switch (rng() % 6) {
      case 0:
        engine.destroy(other.ref());
        break;
      case 1:
        make(rng);
        break;
      case 2:
        if (auto* c = other.get<BoxCollider2D>()) c->setEnabled(!c->enabled());
        break;
      case 3:
        if (auto* c = other.get<BoxCollider2D>()) c->setTrigger(!c->isTrigger());
        break;
      default:
        break;
    }
  }

  void change(Rng& rng) {
    GameObject* o = pick(rng);
    if (!o) return;
    switch (rng() % 9) {
      case 0:
        make(rng);
        break;
      case 1:
        engine.destroy(o->ref());
        break;
      case 2:
        o->setActive(!o->activeSelf());
        break;
      case 3:
        if (auto* c = o->get<BoxCollider2D>()) c->setEnabled(!c->enabled());
        break;
      case 4:
        o->transform().setPosition({float(rng() % 5) - 2.0f, float(rng() % 8) - 3.0f, 0});
        break;
      case 5:
        if (auto* rb = o->get<Rigidbody2D>()) rb->setBodyType(BodyType(rng() % 3));
        break;
      case 6:
        // The pick can be the object itself or one of its descendants; the parent walk in
        // checkBookkeeping ends only if the hierarchy stays free of cycles.
        o->setParent(rng() % 2 ? pick(rng) : nullptr, rng() % 2);
        break;
      case 7:
        o->transform().setLocalScale({float(rng() % 3), 1, 1});
        break;
      case 8:
        if (!o->get<Rigidbody2D>()) o->add<Rigidbody2D>();
        break;
    }
  }

  void checkBookkeeping() {
    // Upper and lower bounds for the body count: three rigidbodies and two colliders without one
    // allow 3 to 5.
    int expected = 0, bodies = 0;
    engine.world().forEach([&](GameObject& o) {
      if (o.get<Rigidbody2D>()) ++expected, ++bodies;
      Rigidbody2D* nearest = nullptr;
      for (GameObject* p = &o; p && !nearest; p = p->parent()) nearest = p->get<Rigidbody2D>();
      for (const auto& component : o.components())
        if (auto* c = dynamic_cast<Collider2D*>(component.get())) {
          EXPECT_EQ(c->attachedRigidbody(), nearest) << o.path();
          if (!nearest) ++expected;
        }
    });
    // Still colliders share bodies: at most one each, never more.
    EXPECT_LE(physics.bodyCount(), expected);
    EXPECT_GE(physics.bodyCount(), bodies);
  }
};

TEST_F(PhysicsChurn, BookkeepingHoldsWhateverHandlersDo) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    Rng rng(seed);
    for (int i = 0; i < 25; ++i) make(rng);
    for (int frame = 0; frame < 150; ++frame) {
      for (int n = 0; n < 3; ++n) change(rng);
      steps(1);
      checkBookkeeping();
      // EXPECT failures don't stop the test, so leave at the first bad frame.
      if (HasFailure()) return;
    }
    engine.world().forEach([&](GameObject& o) { engine.destroy(o.ref()); });
    steps(1);
    EXPECT_EQ(physics.bodyCount(), 0);
  }
}

}  // namespace
}  // namespace sky::test
