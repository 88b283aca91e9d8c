/*
 * Pins down when the engine calls a behaviour's handlers and when objects come and go. The tests
 * drive Engine::frame() with chosen durations and compare the calls that Recorder wrote into the
 * fixture's shared list. A physics step lasts 0.02 s, so a frame of 0.02 brings one step, and a
 * shorter first frame brings none. The later tests cover delayed destruction, clamping of frame
 * time, handles to dead objects and lookup by name, path and tag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace sky {
namespace {

// Records every handler call with its object's name.
struct Recorder : Behaviour {
  SKY_COMPONENT(Recorder)
  std::vector<std::string>* log = nullptr;
  // Dereferences log unchecked, so log has to be set before the first handler runs. That is why
  // objects are built in a batch or while inactive.
  void note(const char* what) { log->push_back(gameObject().name() + ":" + what); }
  void onLoad() override { note("load"); }
  void onStart() override { note("start"); }
  void onFrame() override { note("frame"); }
  void onPhysicsStep() override { note("step"); }
  void onRemoval() override { note("removal"); }
};

struct EngineFixture : ::testing::Test {
  std::vector<std::string> calls;  // before the engine: its destructor's removal handlers write here
  Engine engine;
  EngineFixture() { engine.log().setEcho(false); }
  // In a load batch, as templates are built, so the log is set before on load.
  Recorder& make(const char* name, GameObject* parent = nullptr) {
    // Filled in by the lambda, which has run by the time batch() returns, so the dereference below
    // is valid.
    Recorder* r = nullptr;
    engine.batch([&] {
      r = &engine.world().create(name, parent).add<Recorder>();
      r->log = &calls;
    });
    return *r;
  }
  // Leaves the list empty, so a following expectation sees only the calls made since this one.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

TEST_F(EngineFixture, StartRunsBeforeFirstStepAndFrame) {
  make("a");
  EXPECT_EQ(take(), (std::vector<std::string>{"a:load"}));
  engine.frame(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "a:step", "a:frame"}));
  engine.frame(0.01);  // no step is due yet
  EXPECT_EQ(take(), (std::vector<std::string>{"a:frame"}));
}

TEST_F(EngineFixture, InactiveObjectLoadsAndStartsOnlyOnceActivatedAndNotAtActivation) {
  GameObject& o = engine.world().create("idle");
  // Has to come before add(): on an active object outside a batch, on load would run inside add(),
  // while log is still null.
  o.setActive(false);
  auto& r = o.add<Recorder>();
  r.log = &calls;
  engine.frame(0.02);
  EXPECT_TRUE(take().empty());
  o.setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"idle:load"}));  // start waits for the loop
  engine.frame(0.02);
  EXPECT_EQ(take(), (std::vector<std::string>{"idle:start", "idle:step", "idle:frame"}));
  o.setActive(false);
  o.setActive(true);
  // Half a step's time, so no step is due and the frame call stands alone.
  engine.frame(0.01);
  EXPECT_EQ(take(), (std::vector<std::string>{"idle:frame"}));  // load and start run once
}

TEST_F(EngineFixture, InactiveParentSilencesChildren) {
  Recorder& parent = make("p");
  make("c", &parent.gameObject());
  engine.frame(0.02);
  // Drops the load, start, step and frame calls made so far, so that what follows shows only the
  // time spent inactive.
  take();
  parent.gameObject().setActive(false);
  engine.frame(0.02);
  EXPECT_TRUE(take().empty());
  // The child's own flag stays true; it is the parent's state that makes it inactive in the
  // hierarchy.
  EXPECT_FALSE(parent.gameObject().child(0)->activeInHierarchy());
  EXPECT_TRUE(parent.gameObject().child(0)->activeSelf());
}

// Overrides that call the base handler first, as a newcomer would.
struct CallsTheBase : Behaviour {
  SKY_COMPONENT(CallsTheBase)
  int frames = 0, steps = 0;
  void onFrame() override {
    Behaviour::onFrame();
    ++frames;
  }
  void onPhysicsStep() override {
    Behaviour::onPhysicsStep();
    ++steps;
  }
};
// Inherits its handlers from a class between it and Behaviour.
struct InheritsThem : CallsTheBase {
  SKY_COMPONENT(InheritsThem)
};

TEST_F(EngineFixture, AnOverrideThatCallsTheBaseRunsEveryFrameAndStep) {
  auto& direct = engine.world().create("a").add<CallsTheBase>();
  auto& inherited = engine.world().create("b").add<InheritsThem>();
  // Each frame lasts exactly one step, so both counters should reach 10.
  for (int i = 0; i < 10; ++i) engine.frame(0.02);
  // The cast gives both entries the same pointer type, which the braced list needs for its element
  // type to be deduced.
  for (const CallsTheBase* b : {&direct, static_cast<CallsTheBase*>(&inherited)}) {
    EXPECT_EQ(b->frames, 10) << b->typeName();
    EXPECT_EQ(b->steps, 10) << b->typeName();
  }
}

// Creates one object from its frame handler, once.
struct Spawner : Behaviour {
  SKY_COMPONENT(Spawner)
  std::vector<std::string>* log = nullptr;
  bool done = false;
  void onFrame() override {
    if (done) return;
    // Without this flag a new child would appear in every frame, and its load call would turn up
    // in the second list the test compares.
    done = true;
    // The batch holds back on load until log is assigned, as in the fixture's make().
    engine().batch([&] { engine().world().create("child").add<Recorder>().log = log; });
  }
};

TEST_F(EngineFixture, ObjectCreatedInHandlerStartsBeforeItsFirstFrame) {
  engine.world().create("s").add<Spawner>().log = &calls;
  // Two frames of 0.001 s stay far below one step, so no step call appears in either list.
  engine.frame(0.001);
  EXPECT_EQ(take(), (std::vector<std::string>{"child:load"}));  // not updated in the frame it was made
  engine.frame(0.001);
  EXPECT_EQ(take(), (std::vector<std::string>{"child:start", "child:frame"}));
}

// Destroys its own object in its physics step and checks it still exists afterwards in the phase.
struct SelfDestroyer : Behaviour {
  SKY_COMPONENT(SelfDestroyer)
  bool existedAfterRequest = false;
  void onPhysicsStep() override {
    destroy(ObjectRef(gameObject()));
    existedAfterRequest = bool(ObjectRef(gameObject()));
  }
};

TEST_F(EngineFixture, DestructionIsDeferredToTheEndOfThePhase) {
  GameObject& o = engine.world().create("d");
  o.add<SelfDestroyer>();
  make("child", &o);
  ObjectRef ref(o);
  // The parent asks for its destruction during its step, yet the child's step still runs in that
  // phase. Removal follows before the frame handlers get their turn.
  engine.frame(0.02);
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine.world().count(), 0u);  // the child went with it
  // on removal ran, and the child got no frame after the step that destroyed it
  EXPECT_EQ(take(), (std::vector<std::string>{"child:load", "child:start", "child:step", "child:removal"}));
}

TEST_F(EngineFixture, DelayedDestructionCountsScaledTimeAndASecondRequestDoesNotPostpone) {
  Recorder& r = make("late");
  ObjectRef ref(r.gameObject());
  engine.destroy(ref, 1.0);
  engine.destroy(ref, 5.0);  // must not postpone
  engine.setTimeScale(0);
  // Ten real seconds pass here, well over the delay of 1.0, but at scale zero none of them count.
  for (int i = 0; i < 100; ++i) engine.frame(0.1);
  EXPECT_TRUE(ref) << "frozen time must not run the delay";
  engine.setTimeScale(1);
  // Nine frames bring the scaled time to 0.9, so the object still stands; the tenth reaches 1.0
  // and removes it.
  for (int i = 0; i < 9; ++i) engine.frame(0.1);
  EXPECT_TRUE(ref);
  engine.frame(0.1);
  EXPECT_FALSE(ref);
}

TEST_F(EngineFixture, ImmediateRequestOverridesALaterOne) {
  Recorder& r = make("x");
  ObjectRef ref(r.gameObject());
  engine.destroy(ref, 3.0);
  engine.destroy(ref);
  // Only 0.01 s passes, so the object can be gone only if the second request replaced the delay of
  // 3 seconds.
  engine.frame(0.01);
  EXPECT_FALSE(ref);
}

TEST_F(EngineFixture, TimeScaleZeroFreezesStepsButFramesGoOn) {
  make("f");
  engine.setTimeScale(0);
  // At normal scale these 0.5 s would hold 25 steps.
  for (int i = 0; i < 10; ++i) engine.frame(0.05);
  auto got = take();
  EXPECT_EQ(std::count(got.begin(), got.end(), "f:step"), 0);
  EXPECT_EQ(std::count(got.begin(), got.end(), "f:frame"), 10);
  EXPECT_EQ(engine.time().time, 0.0);
}

TEST_F(EngineFixture, FrameTimeClampAndBadInput) {
  struct Case {
    double real;
    float scale;
    float expectedDelta;
    int expectedSteps;
  };
  // Steps are the whole multiples of 0.02 in the scaled delta: 0.3333 / 0.02 = 16.67 gives 16, and
  // 0.1 s at scale 2 gives 0.2 / 0.02 = 10. Negative and NaN durations count as no time, while
  // infinity is clamped like any long stall.
  const Case cases[] = {
      {5.0, 1, 1.0f / 3.0f, 16},  // a long stall counts as a third of a second
      {1.0 / 3.0, 1, 1.0f / 3.0f, 16},
      {0.1, 2, 0.2f, 10},
      {-1, 1, 0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 1, 0, 0},
      {std::numeric_limits<double>::infinity(), 1, 1.0f / 3.0f, 16},
  };
  for (const Case& c : cases) {
    // A fresh engine for each case, so time left over from one cannot add a step to the next.
    Engine e;
    e.setTimeScale(c.scale);
    const uint64_t before = e.time().stepCount;
    e.frame(c.real);
    EXPECT_FLOAT_EQ(e.time().frameDelta, c.expectedDelta) << c.real;
    EXPECT_EQ(int(e.time().stepCount - before), c.expectedSteps) << c.real;
  }
  Engine e;
  // NaN and negative scales both end up as zero, which freezes time instead of running it
  // backwards.
  e.setTimeScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(e.time().timeScale(), 0.0f);
  e.setTimeScale(-3);
  EXPECT_EQ(e.time().timeScale(), 0.0f);
}

TEST_F(EngineFixture, StepsFollowAccumulatedTime) {
  // 60 frames of 1/60 s make 50 steps of 0.02 s.
  for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60.0);
  EXPECT_EQ(engine.time().stepCount, 50u);
  EXPECT_NEAR(engine.time().time, 1.0, 1e-9);
}

TEST_F(EngineFixture, HandlesResolveToNothingAfterDestructionEvenWhenTheSlotIsReused) {
  Recorder& rec = make("a");
  GameObject& a = rec.gameObject();
  ObjectRef ra(a);
  Ref<Recorder> rr(rec);
  engine.destroy(ra);
  engine.frame(0.01);
  GameObject& b = engine.world().create("b");  // takes the freed slot
  // The old handle has the same index as the new object, so the index alone cannot tell them
  // apart; the handle must still resolve to nothing.
  EXPECT_EQ(b.index(), ra.index());
  EXPECT_FALSE(ra);
  EXPECT_EQ(rr.get(), nullptr);
  EXPECT_TRUE(ObjectRef(b));
}

TEST_F(EngineFixture, FindByNamePathAndTagSkipsInactiveObjects) {
  GameObject& canvas = engine.world().create("Canvas");
  GameObject& hud = engine.world().create("HUD", &canvas);
  GameObject& text = engine.world().create("CoinsText", &hud);
  text.setTag("Coins");
  EXPECT_EQ(engine.world().find("Canvas/HUD/CoinsText"), &text);
  EXPECT_EQ(engine.world().find("CoinsText"), &text);
  EXPECT_EQ(engine.world().findWithTag("Coins"), &text);
  EXPECT_EQ(engine.world().find("Canvas/HUD/Nope"), nullptr);
  // Only the middle object is switched off. The text's own flag is untouched, but an inactive
  // ancestor is enough to hide it from both lookups.
  hud.setActive(false);
  EXPECT_EQ(engine.world().find("Canvas/HUD/CoinsText"), nullptr);
  EXPECT_EQ(engine.world().findWithTag("Coins"), nullptr);
  // The second argument lets the search include inactive objects.
  EXPECT_EQ(engine.world().find("Canvas/HUD/CoinsText", true), &text);
  EXPECT_EQ(text.path(), "Canvas/HUD/CoinsText");
  EXPECT_EQ(canvas.child(0), &hud);
  EXPECT_EQ(canvas.child(1), nullptr);
}

}  // namespace
}  // namespace sky
