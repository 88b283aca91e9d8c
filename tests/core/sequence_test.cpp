#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"

namespace sky {
namespace {

// marks must be set before either coroutine starts, since both write through it without a check.
struct Waiter : Behaviour {
  SKY_COMPONENT(Waiter)
  std::vector<double>* marks = nullptr;
  Sequence waitThenMark(double seconds, int times) {
    for (int i = 0; i < times; ++i) {
      co_await wait(seconds);
      marks->push_back(time().time);
    }
  }
  Sequence everyFrame(int frames) {
    for (int i = 0; i < frames; ++i) {
      // The mark comes before the wait, so the first one is made during startSequence, and one
      // more frame is needed after the last mark for the loop to end.
      marks->push_back(double(time().frameCount));
      co_await nextFrame();
    }
  }
};

// marks is declared before engine and so is destroyed after it, which keeps the pointers held by
// the Waiters valid for as long as the engine lives.
struct SequenceTest : ::testing::Test {
  std::vector<double> marks;
  Engine engine;
  Waiter& make() {
    auto& w = engine.world().create("w").add<Waiter>();
    w.marks = &marks;
    return w;
  }
};

TEST_F(SequenceTest, RunsToFirstWaitAtOnceAndResumesAfterScaledSeconds) {
  Waiter& w = make();
  engine.startSequence(ObjectRef(w.gameObject()), w.everyFrame(3));
  EXPECT_EQ(marks, (std::vector<double>{0}));  // ran up to its first wait immediately
  engine.frame(0.02);
  engine.frame(0.02);
  EXPECT_EQ(marks, (std::vector<double>{0, 1, 2}));
  // The third resume leaves the loop: it adds no mark, but the sequence is finished.
  engine.frame(0.02);
  EXPECT_EQ(engine.sequences().running(), 0u);
}

TEST_F(SequenceTest, WaitsEndOnTheFrameTheirTimeComes) {
  struct Case {
    double wait;
    double frame;
    int framesBeforeResume;
  };
  // The counts are wait divided by frame, such as 0.3 / 0.02 = 15. 0.02 has no exact binary value,
  // so a running sum may land just beside 0.3, yet the wait must not slip to frame 16. A wait of
  // zero or less still takes one frame.
  const Case cases[] = {{0.3, 0.02, 15}, {1.5, 0.02, 75}, {0.3, 1.0 / 60, 18}, {0, 0.02, 1}, {-2, 0.02, 1}};
  for (const Case& c : cases) {
    Engine e;
    std::vector<double> m;
    auto& w = e.world().create("w").add<Waiter>();
    w.marks = &m;
    e.startSequence(ObjectRef(w.gameObject()), w.waitThenMark(c.wait, 1));
    int frames = 0;
    // The limit keeps a wait that never ends from hanging the test; the count below then fails
    // instead.
    while (m.empty() && frames < 1000) {
      e.frame(c.frame);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesBeforeResume) << "wait " << c.wait << " frame " << c.frame;
  }
}

TEST_F(SequenceTest, TimeScaleZeroFreezesWaits) {
  Waiter& w = make();
  engine.startSequence(ObjectRef(w.gameObject()), w.waitThenMark(0.1, 1));
  engine.setTimeScale(0);
  for (int i = 0; i < 100; ++i) engine.frame(0.05);
  EXPECT_TRUE(marks.empty());
  engine.setTimeScale(1);
  engine.frame(0.05);
  engine.frame(0.05);
  EXPECT_EQ(marks.size(), 1u);
}

TEST_F(SequenceTest, DestroyingTheOwnerEndsItsSequencesAndNothingAfterTheWaitRuns) {
  Waiter& w = make();
  Waiter& other = engine.world().create("other").add<Waiter>();
  other.marks = &marks;
  engine.startSequence(ObjectRef(w.gameObject()), w.waitThenMark(0.1, 5));
  engine.startSequence(ObjectRef(other.gameObject()), other.waitThenMark(1.0, 1));
  engine.destroy(ObjectRef(w.gameObject()));
  engine.frame(0.01);
  EXPECT_EQ(engine.sequences().running(), 1u);
  // These 2 seconds cover the other object's wait of 1.0 and would also cover all five waits of
  // 0.1, so a surviving sequence of w would show as extra marks.
  for (int i = 0; i < 200; ++i) engine.frame(0.01);
  EXPECT_EQ(marks.size(), 1u);  // only the other object's sequence ran to its end
}

TEST_F(SequenceTest, ManySequencesAccumulateAndEachEndsOnItsOwn) {
  Waiter& w = make();
  // Starting all 50 takes 1 second and each waits 1.5, so they are all alive together before the
  // first one ends. They started one frame apart and must end one frame apart.
  for (int i = 0; i < 50; ++i) {
    engine.startSequence(ObjectRef(w.gameObject()), w.waitThenMark(1.5, 1));
    engine.frame(0.02);
  }
  for (int i = 0; i < 200; ++i) engine.frame(0.02);
  ASSERT_EQ(marks.size(), 50u);
  for (size_t i = 1; i < marks.size(); ++i) EXPECT_NEAR(marks[i] - marks[i - 1], 0.02, 1e-9);
}

// Each object's sequences are kept together; ending some of them (first, middle, last started) and
// reusing their places for another object's must leave every object with exactly its own.
TEST_F(SequenceTest, AnObjectTakesOnlyItsOwnSequencesWhateverEndedBefore) {
  Waiter& a = make();
  Waiter& b = make();
  const double lengths[] = {0.05, 1.0, 0.05, 1.0, 0.05};  // the short ones end first
  for (double s : lengths) {
    engine.startSequence(ObjectRef(a.gameObject()), a.waitThenMark(s, 1));
    engine.startSequence(ObjectRef(b.gameObject()), b.waitThenMark(s, 1));
  }
  // After 0.1 seconds the three short waits of a and of b are over, giving 6 marks, and their two
  // long ones each still run.
  for (int i = 0; i < 10; ++i) engine.frame(0.01);
  ASSERT_EQ(marks.size(), 6u);
  ASSERT_EQ(engine.sequences().running(), 4u);
  Waiter& c = make();  // takes the places the short ones left
  for (int i = 0; i < 3; ++i) engine.startSequence(ObjectRef(c.gameObject()), c.waitThenMark(1.0, 1));
  engine.destroy(ObjectRef(a.gameObject()));
  engine.frame(0.01);
  EXPECT_EQ(engine.sequences().running(), 5u) << "a's two went, b's two and c's three stay";
  // Deactivation takes effect without a frame: c's three leave the count at once and b's two
  // remain. Those two later bring the marks from 6 to 8.
  c.gameObject().setActive(false);
  EXPECT_EQ(engine.sequences().running(), 2u);
  for (int i = 0; i < 120; ++i) engine.frame(0.01);
  EXPECT_EQ(marks.size(), 8u) << "only b's long ones ran to their end";
  EXPECT_EQ(engine.sequences().running(), 0u);
}

TEST_F(SequenceTest, AnOwnerThatIsGoneOrInactiveNeverRuns) {
  Waiter& w = make();
  engine.destroy(ObjectRef(w.gameObject()), 0);
  Sequence doomed = w.everyFrame(3);  // made while the object still stands
  engine.frame(0.01);
  engine.startSequence(ObjectRef(), std::move(doomed));
  EXPECT_EQ(engine.sequences().running(), 0u);

  Waiter& idle = make();
  idle.gameObject().setActive(false);
  engine.startSequence(ObjectRef(idle.gameObject()), idle.everyFrame(3));
  EXPECT_EQ(engine.sequences().running(), 0u);
  // everyFrame marks before its first wait, so an empty list shows that not even the first step of
  // either sequence ran.
  EXPECT_TRUE(marks.empty());
}

TEST_F(SequenceTest, ASequenceBelongsToTheBehaviourItRunsOnWhoeverStartsIt) {
  Waiter& a = make();
  Waiter& b = make();
  // A starts B's coroutine: B's object owns it.
  engine.startSequence(ObjectRef(a.gameObject()), b.waitThenMark(0.1, 3));
  engine.destroy(ObjectRef(b.gameObject()));
  engine.frame(0.01);
  EXPECT_EQ(engine.sequences().running(), 0u);
  for (int i = 0; i < 50; ++i) engine.frame(0.02);
  EXPECT_TRUE(marks.empty()) << "the coroutine of a destroyed behaviour resumed";

  // And the starter's end does not end it.
  Waiter& c = make();
  Waiter& d = make();
  engine.startSequence(ObjectRef(c.gameObject()), d.waitThenMark(0.1, 2));
  engine.destroy(ObjectRef(c.gameObject()));
  // 0.4 seconds is enough for both of d's waits of 0.1, although c, which started them, is gone.
  for (int i = 0; i < 20; ++i) engine.frame(0.02);
  EXPECT_EQ(marks.size(), 2u);
}

// Starts a sequence from one of its handlers, once: in a physics step or in a frame handler.
struct Starter : Waiter {
  SKY_COMPONENT(Starter)
  bool fromStep = true;
  bool started = false;
  void onPhysicsStep() override {
    if (fromStep) begin();
  }
  void onFrame() override {
    if (!fromStep) begin();
  }
  void begin() {
    if (started) return;
    started = true;
    startSequence(everyFrame(3));
  }
};

// Wherever a frame starts it, a sequence runs to its first wait at once and then resumes once in
// each later frame: never a second time in the frame it began in.
TEST_F(SequenceTest, ASequenceStartedInAFrameResumesFirstInTheNextFrame) {
  for (const bool fromStep : {true, false}) {
    Engine e;
    std::vector<double> m;
    auto& s = e.world().create("s").add<Starter>();
    s.marks = &m;
    s.fromStep = fromStep;
    e.frame(0.02);
    EXPECT_EQ(m, (std::vector<double>{1})) << (fromStep ? "physics step" : "frame handler");
    e.frame(0.02);
    e.frame(0.02);
    EXPECT_EQ(m, (std::vector<double>{1, 2, 3})) << (fromStep ? "physics step" : "frame handler");
  }
}

// Deactivates its own object halfway through, or has it deactivated from outside.
struct Quitter : Behaviour {
  SKY_COMPONENT(Quitter)
  int* steps = nullptr;
  Sequence run(bool selfDeactivate) {
    ++*steps;
    // This call comes from inside the running coroutine, whose frame must stay alive until it
    // suspends at the co_await below.
    if (selfDeactivate) gameObject().setActive(false);
    co_await nextFrame();
    ++*steps;
  }
};

TEST_F(SequenceTest, DeactivationStopsSequencesForGoodAlsoFromInsideThem) {
  for (bool self : {true, false}) {
    int steps = 0;
    auto& q = engine.world().create("q").add<Quitter>();
    q.steps = &steps;
    engine.startSequence(ObjectRef(q.gameObject()), q.run(self));
    if (!self) q.gameObject().setActive(false);
    EXPECT_EQ(engine.sequences().running(), 0u) << self;
    q.gameObject().setActive(true);
    for (int i = 0; i < 5; ++i) engine.frame(0.02);
    // One step is counted before the wait and one after it, so 2 would mean that the sequence had
    // resumed.
    EXPECT_EQ(steps, 1) << "a stopped sequence went on after reactivation (self " << self << ")";
  }
}

}  // namespace
}  // namespace sky
