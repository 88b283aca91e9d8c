#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "app/app_loop.h"
#include "app/session.h"
#include "tests/common/temp_dir.h"

// The window on SDL's dummy video driver: a real window loop that nobody sees, its frame times
// uneven and known. What it records must replay headless to the same states.

namespace sky {
namespace {

// Closes the window after a count of frames, from inside the loop, as the close button would:
// however slow the machine, the window plays the same frames.
class CloseAfter : public System {
 public:
  explicit CloseAfter(uint64_t frames) : frames_(frames) {}
  void endFrame(Engine& engine) override {
    if (engine.time().frameCount >= frames_) engine.device().quit();
  }

 private:
  uint64_t frames_;
};

// Frame times as a busy phone gives them: 1/60 s give or take, never twice the same in a row.
class UnevenClock : public FrameClock {
 public:
  static double secondsOf(uint64_t frame) { return 1.0 / 60 + 0.001 * double(frame % 7) - 0.003; }
  bool tick(AppLoop&, double& seconds) override {
    seconds = secondsOf(frames_++);
    return true;
  }

 private:
  uint64_t frames_ = 0;
};

int playWindow(Options o, uint64_t frames, std::optional<Tape> replay = {}) {
  o.width = 270;
  o.height = 480;
  auto app = makeApp(o, false);
  if (!app) return -1;
  app->engine->log().setEcho(false);
  app->engine->addSystem(std::make_unique<CloseAfter>(frames));
  Session session(*app, std::move(replay));
  UnevenClock clock;
  return session.window(&clock);
}

TEST(WindowRecording, TheBotsDemoRecordedInTheWindowReplaysHeadlessToTheSameStates) {
  test::TempDir dir;
  Options o;
  o.scene = 1;
  o.autoplay = true;
  o.record = (dir / "window.rec").string();
  o.dataDir = (dir / "A").string();
  ASSERT_EQ(playWindow(o, 60), 0);

  Tape tape;
  ASSERT_EQ(readTape(dir / "window.rec", tape), "");
  ASSERT_TRUE(tape.complete);
  ASSERT_EQ(tape.frames(), 60u);
  EXPECT_EQ(tape.start.screen.width, 270) << "the window's own screen";
  bool steered = false;
  uint64_t frame = 0;
  for (const TapeEntry& e : tape.entries) {
    if (e.kind != TapeEntry::Kind::Frame) continue;
    steered = steered || e.input.horizontal != 0;
    EXPECT_NEAR(e.seconds, UnevenClock::secondsOf(frame), 1e-9) << "frame " << frame << "'s time";
    ++frame;
  }
  EXPECT_TRUE(steered) << "the bot played through the window's input";

  // Headless, from the recording alone.
  Options replay;
  replay.replay = (dir / "window.rec").string();
  replay.dataDir = (dir / "B").string();
  std::optional<Tape> loaded;
  ASSERT_EQ(prepareSession(replay, loaded), "");
  auto app = makeApp(replay, true);
  app->engine->log().setEcho(false);
  Session session(*app, std::move(loaded));
  EXPECT_EQ(session.headless(), 0) << "no check differs";
}

TEST(WindowRecording, AReplayPlaysInTheWindowAtTheRecordedPace) {
  test::TempDir dir;
  Options rec;
  rec.scene = 1;
  rec.seed = 5;
  rec.autoplay = true;
  rec.frames = 90;
  rec.record = (dir / "run.rec").string();
  rec.dataDir = (dir / "A").string();
  {
    auto app = makeApp(rec, true);
    app->engine->log().setEcho(false);
    Session session(*app, {});
    ASSERT_EQ(session.headless(), 0);
  }
  Options o;
  o.replay = rec.record;
  o.dataDir = (dir / "B").string();
  std::optional<Tape> tape;
  ASSERT_EQ(prepareSession(o, tape), "");
  // 0: the frames played matched the recording's checks (1 would say they went another way).
  // A few frames past its end, where the window only draws.
  EXPECT_EQ(playWindow(o, 95, std::move(tape)), 0);
}

}  // namespace
}  // namespace sky
