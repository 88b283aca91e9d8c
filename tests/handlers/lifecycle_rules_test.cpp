/*
 * Runs a real engine with physics and checks when handlers are called: starts against trigger
 * entries, delayed destruction against scene loads, button presses against inactive or disabled
 * targets. Behaviours on the test objects append lines such as "zone:start" to one vector in the
 * fixture; a test advances frames, takes the lines and compares them in order. The template test
 * reads the engine's log instead, and the last test compares the world's lookups with a plain walk
 * while objects change at random.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/button.h"

namespace sky {
namespace {

// Writes into a vector it does not own, so the vector must outlive the object that carries the
// journal.
struct Journal : Behaviour {
  SKY_COMPONENT(Journal)
  explicit Journal(std::vector<std::string>* c) : calls(c) {}
  std::vector<std::string>* calls;
  void note(const std::string& what) { calls->push_back(gameObject().name() + ":" + what); }
  void onLoad() override { note("load"); }
  void onStart() override { note("start"); }
  void onTriggerEnter(Collider2D& other) override { note("trigger " + other.gameObject().name()); }
  void describe(Describer& d) override {
    // Bindings find the handler by this exact text, so renaming it breaks the tests that bind
    // "Press".
    d.handler("Press", [this] { note("press"); });
  }
};

// On its first trigger entry, adds a journal to its own object.
struct Adder : Behaviour {
  SKY_COMPONENT(Adder)
  std::vector<std::string>* calls = nullptr;
  void onTriggerEnter(Collider2D&) override {
    // Later entries find the journal already there, so the object never gets a second one that
    // would double its lines.
    if (gameObject().get<Journal>()) return;
    gameObject().add<Journal>(calls);
  }
};

// Runs a hook in its physics step, once.
struct OnceInStep : Behaviour {
  SKY_COMPONENT(OnceInStep)
  std::function<void()> fn;
  void onPhysicsStep() override {
    // The exchange empties fn before the call, so the hook cannot run twice, and the temporary
    // keeps the callable alive while it runs.
    if (fn) std::exchange(fn, nullptr)();
  }
};

struct Rules : ::testing::Test {
  // Declared before the engine and so destroyed after it: journals may still write here while the
  // engine is torn down.
  std::vector<std::string> calls;
  Engine engine;
  // Its initializer uses the engine, so it must stay below that member.
  Physics2D& physics = engine.addSystem(std::make_unique<Physics2D>());
  Rules() { engine.log().setEcho(false); }

  // A dynamic box gets no gravity, so it stays where it was put and an overlap lasts until a test
  // ends it.
  GameObject& box(const char* n, Vec2 at, bool trigger, bool dynamic = false) {
    GameObject& o = engine.world().create(n);
    o.transform().setPosition({at.x, at.y, 0});
    o.add<BoxCollider2D>(Vec2{1, 1}).setTrigger(trigger);
    if (dynamic) o.add<Rigidbody2D>(BodyType::Dynamic).setGravityScale(0);
    return o;
  }
  // Each frame advances 0.02 s, so delays convert directly: 30 frames are 0.6 s.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(0.02);
  }
  // Empties the journal as it returns it, so each check sees only what came since the previous
  // one.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

// The first body's entry makes Adder add the journal, which loads and starts in that frame but
// gets no line for the entry itself. The second body's entry then reaches it normally.
TEST_F(Rules, ABehaviourAddedInATriggerHandlerStartsBeforeItsFirstEntryAndMissesOlderOnes) {
  GameObject& zone = box("zone", {0, 0}, true);
  zone.add<Adder>().calls = &calls;
  box("first", {0, 0}, false, true);
  frames(1);
  // Not the entry that made it (that one is older), and its start in the frame, before anything.
  EXPECT_EQ(take(), (std::vector<std::string>{"zone:load", "zone:start"}));
  // Nothing new overlaps in this frame, so a line here would mean the older entry was delivered
  // late.
  frames(1);
  EXPECT_TRUE(take().empty());
  box("second", {0, 0}, false, true);
  frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"zone:trigger second"}));
}

TEST_F(Rules, AnEntryThatComesBeforeAStartWaitsForItInTheSameStep) {
  box("body", {0, 0}, false, true);
  auto& hook = engine.world().create("hook").add<OnceInStep>();
  // The hook's object lives through one frame with an empty fn, so the zone is made by a behaviour
  // already running.
  frames(1);
  // The zone appears on top of the body in the middle of a step, so its load, its start and the
  // entry all fall into one frame.
  hook.fn = [this] {
    GameObject& zone = box("zone", {0, 0}, true);
    zone.add<Journal>(&calls);
  };
  frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"zone:load", "zone:start", "zone:trigger body"}));
}

// The delay of 0.5 s is requested before the load and runs out after it, so the pending request
// has to survive the change of scene.
TEST_F(Rules, AKeptObjectsDelayedDestructionStillHappensAfterASceneLoad) {
  engine.scenes().add(0, "a", [](Engine& e) { e.world().create("plain"); });
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  GameObject& kept = engine.world().create("kept");
  kept.keepAcrossLoads();
  engine.destroy(ObjectRef(kept), 0.5);
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  // Looked up again after the load, which proves the object itself was kept before its destruction
  // is tested.
  ObjectRef ref(engine.world().find("kept"));
  ASSERT_TRUE(ref);
  // 30 frames make 0.6 s, just past the 0.5 s delay.
  frames(30);
  EXPECT_FALSE(ref) << "the request made before the load was lost";
  // And a fresh request on another kept object works as usual.
  GameObject& again = engine.world().create("again");
  again.keepAcrossLoads();
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  engine.destroy(ObjectRef(again), 0.1);
  frames(10);
  // With true the lookup also sees inactive objects, so the object must be gone and not merely
  // switched off.
  EXPECT_FALSE(engine.world().find("again", true));
}

TEST_F(Rules, ButtonHandlersReachOnlyActiveObjectsAndEnabledBehaviours) {
  GameObject& o = engine.world().create("panel");
  Journal& j = o.add<Journal>(&calls);
  // Drops the lines noted while the journal was added, leaving just the presses to compare.
  take();
  const HandlerBinding press{ObjectRef(o), "Press"};
  EXPECT_TRUE(press.invoke());
  o.setActive(false);
  EXPECT_FALSE(press.invoke());
  EXPECT_TRUE(press.check("button").empty()) << "the scene check must still see the handler";
  o.setActive(true);
  j.setEnabled(false);
  EXPECT_FALSE(press.invoke());
  // Three presses were tried, and the two that returned false must have left no line.
  EXPECT_EQ(take(), (std::vector<std::string>{"panel:press"}));
}

TEST_F(Rules, ACopiedTemplateWithAnUnboundButtonIsAnErrorNamingObjectAndHandler) {
  GameObject& target = engine.world().create("Manager");
  target.add<Journal>(&calls);
  const Template panel("Panel", [&](Engine& e) -> GameObject& {
    GameObject& root = e.world().create("Panel");
    GameObject& ok = e.world().create("Ok", &root);
    ok.add<Button>().onClick = {ObjectRef(target), "Press"};
    GameObject& bad = e.world().create("Retry", &root);
    // The journal on the target describes only "Press", so this binding has no handler to reach
    // while the one on "Ok" does.
    bad.add<Button>().onClick = {ObjectRef(target), "ReloadGaem"};
    return root;
  });
  // Clears earlier lines, so the count below covers the copying alone.
  engine.log().take();
  engine.instantiate(panel, {0, 0, 0});
  const auto lines = engine.log().take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  EXPECT_NE(lines[0].text.find("Panel/Retry"), std::string::npos) << lines[0].text;
  EXPECT_NE(lines[0].text.find("ReloadGaem"), std::string::npos) << lines[0].text;
  EXPECT_NE(lines[0].text.find("Manager"), std::string::npos) << lines[0].text;
}

// The indexed lookups must answer what a walk of the whole tree in scene order answers.
GameObject* firstByWalk(World& w, const std::function<bool(GameObject&)>& match) {
  GameObject* hit = nullptr;
  w.forEach([&](GameObject& o) {
    // The first match sticks although the walk goes on. Objects under an inactive parent are
    // passed over too.
    if (!hit && o.activeInHierarchy() && match(o)) hit = &o;
  });
  return hit;
}

// Each round makes one random change; the fixed seed repeats the sequence, so a failing round can
// be run again.
TEST_F(Rules, IndexedLookupsAgreeWithASceneOrderWalkThroughChurn) {
  World& w = engine.world();
  std::mt19937 rng(11);
  std::vector<ObjectRef> all;
  const char* tags[] = {"Wall", "Coin", "Untagged"};
  const char* names[] = {"Platform", "Coin", "Saw"};
  for (int round = 0; round < 2000; ++round) {
    // Values 0 to 2 create and each of the others makes one kind of change, so creation is picked
    // three times as often as destruction.
    const int what = int(rng() % 8);
    GameObject* some = all.empty() ? nullptr : all[rng() % all.size()].get();
    if (what < 3 || !some) {
      GameObject& o = w.create(names[rng() % 3], rng() % 2 ? some : nullptr);
      o.setTag(tags[rng() % 3]);
      all.push_back(ObjectRef(o));
    } else if (what == 3) {
      some->setTag(tags[rng() % 3]);
    } else if (what == 4) {
      some->setName(names[rng() % 3]);
    } else if (what == 5) {
      some->setActive(!some->activeSelf());
    } else if (what == 6) {
      GameObject* to = all[rng() % all.size()].get();
      // The new parent may be the object itself or one of its descendants, so requests that would
      // form a cycle are part of the churn.
      some->setParent(rng() % 3 ? to : nullptr);
    } else {
      engine.destroy(ObjectRef(some));
      // Carries out the request at once, so the lookups are compared without the destroyed object.
      w.flushDestroyed();
    }
    // Dead references go before the next round picks from the list.
    std::erase_if(all, [](const ObjectRef& r) { return !r; });
    // Compares on rounds 0, 20, 40 and so on, 100 times in all, because each comparison walks the
    // whole tree.
    if (round % 20) continue;
    for (const char* t : tags)
      ASSERT_EQ(w.findWithTag(t), firstByWalk(w, [&](GameObject& o) { return o.tag() == t; })) << round;
    for (const char* n : names)
      ASSERT_EQ(w.find(n), firstByWalk(w, [&](GameObject& o) { return o.name() == n; })) << round;
  }
}

}  // namespace
}  // namespace sky
