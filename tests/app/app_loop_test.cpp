// The app's one loop, headless on the real run scene: what a frame is made of, and what the
// platforms' events (focus lost, background) do to the run, the store and the clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_loop.h"
#include "game/common/keys.h"
#include "tests/common/quiet_app.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

constexpr int kRunScene = 1;

/// Gives `frames` frames of a known length, counting how often it was restarted.
class CountedClock : public FrameClock {
 public:
  explicit CountedClock(int frames) : left_(frames) {}
  // The count drops as the tick is given: CountedClock(2) answers true twice, and the third call
  // returns false and leaves `seconds` untouched.
  bool tick(AppLoop&, double& seconds) override {
    if (left_ == 0) return false;
    --left_;
    seconds = 0.025;
    return true;
  }
  // Only counts the call. It doesn't refill `left_`, so a restart gives the loop no extra frames.
  void restart() override { ++restarts; }
  int restarts = 0;

 private:
  int left_;
};

/// Notes what it hears, in order.
class Notes : public FrameWatcher {
 public:
  explicit Notes(Engine& e) : e_(e) {}
  void beforeFrame(double seconds) override {
    // frameCount is read at the moment of the call, so "before 0" followed by "after 1" shows that
    // the engine counted the frame in between. std::to_string writes six decimals, hence 0.025000.
    heard.push_back("before " + std::to_string(e_.time().frameCount) + " " + std::to_string(seconds));
  }
  void afterFrame() override { heard.push_back("after " + std::to_string(e_.time().frameCount)); }
  void focusLost() override { heard.push_back("focus lost"); }
  std::vector<std::string> heard;

 private:
  Engine& e_;
};

class AppLoopTest : public ::testing::Test {
 protected:
  AppLoopTest() : app(test::quietApp(dir.path(), 7)), e(*app->engine), notes(e) {
    // Set before any scene loads, so the run scene starts with this key already in the store.
    e.store().setInt(keys::kTutorial, 1);
  }
  /// The run scene on `loop`, a few frames in: its pause button is there to press.
  void startRun(AppLoop& loop) {
    loop.watch(notes);
    ASSERT_EQ(app->load(kRunScene), "");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(loop.step());
    // Drops what the three steps noted, so a test compares only what it caused itself.
    notes.heard.clear();
  }

  // The declaration order matters: members are built from top to bottom, and each needs the one
  // before it. The app is made in `dir`, `e` refers to the app's engine, and `notes` reads `e`.
  // Destruction runs the other way, so the directory outlasts the app.
  test::TempDir dir;
  std::unique_ptr<App> app;
  Engine& e;
  Notes notes;
};

TEST_F(AppLoopTest, AFrameIsTheClocksTimeBetweenTheWatchersAndEndsWithTheClock) {
  CountedClock clock(2);
  AppLoop loop(e, clock, &app->scripted);
  loop.watch(notes);
  ASSERT_EQ(app->load(kRunScene), "");
  EXPECT_TRUE(loop.step());
  EXPECT_TRUE(loop.step());
  EXPECT_FALSE(loop.step()) << "the clock has no more frames";
  EXPECT_EQ(notes.heard,
            (std::vector<std::string>{"before 0 0.025000", "after 1", "before 1 0.025000", "after 2"}));
  // The refused third step noted nothing and added no time: 2 x 0.025 = 0.05.
  EXPECT_DOUBLE_EQ(e.time().realTime, 0.05) << "no frame ran once the clock ended";
}

struct FocusCase {
  // Also becomes the end of the test's name, so it must be unique among the cases and made of
  // characters that gtest accepts in a name.
  const char* what;
  bool pauses;
  float timeScale;
};

// Each case gets its own fixture, and with it a new app, store and directory.
class FocusLoss : public AppLoopTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusLoss, SavesAtOnceAndPausesTheRunAsTheRecordingHearsIt) {
  const FocusCase& c = GetParam();
  FixedClock clock;
  AppLoop loop(e, clock, &app->scripted);
  loop.setPauseOnFocusLoss(c.pauses);
  startRun(loop);
  e.store().setInt("Player Coins", 40);
  e.store().waitIdle();  // the load's save
  // Read only once the store is idle. A write still under way from the load would land after this
  // line and be mistaken for the one that the focus loss causes.
  const uint64_t writes = e.store().writeCount();
  loop.focusLost();
  e.store().waitIdle();
  EXPECT_EQ(e.store().writeCount(), writes + 1) << "saved at once, whatever pauses";
  ASSERT_TRUE(loop.step());
  EXPECT_EQ(e.time().timeScale(), c.timeScale);
  // startRun emptied the list, so a focus loss that is passed on comes before the step's "before"
  // entry. In the replay case that entry is the first one. The size check keeps front() off an
  // empty list.
  EXPECT_EQ(notes.heard.size() > 0 && notes.heard.front() == "focus lost", c.pauses);
}

INSTANTIATE_TEST_SUITE_P(Loops, FocusLoss,
                         ::testing::Values(FocusCase{"game", true, 0.0f}, FocusCase{"replay", false, 1.0f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(AppLoopTest, TheBackgroundRunsNoFramesPausesOnTheWayAndCountsNoTimeAway) {
  // Far more frames than the test uses, so a false step could not come from a clock that ran out.
  CountedClock clock(100);
  AppLoop loop(e, clock, &app->scripted);
  startRun(loop);
  const uint64_t frames = e.time().frameCount;
  loop.setBackground(true);
  EXPECT_TRUE(loop.background());
  // A step in the background still answers true: the loop goes on, though it runs no frame.
  EXPECT_TRUE(loop.step());
  EXPECT_TRUE(loop.step());
  EXPECT_EQ(e.time().frameCount, frames) << "no frame in the background";
  EXPECT_EQ(notes.heard, (std::vector<std::string>{"focus lost"})) << "paused on the way";
  // The restart belongs to the return, not to the departure.
  EXPECT_EQ(clock.restarts, 0);
  loop.setBackground(false);
  EXPECT_EQ(clock.restarts, 1) << "the time away must not reach the game";
  EXPECT_TRUE(loop.step());
  EXPECT_EQ(e.time().frameCount, frames + 1);
  EXPECT_EQ(e.time().timeScale(), 0.0f) << "back to a paused run";
}

TEST_F(AppLoopTest, TheLoopsInputIsTheEnginesUntilTheLoopGoes) {
  struct Counted : InputSource {
    void poll(InputFrame&) override { ++polls; }
    int polls = 0;
  } input;
  // `input` is declared outside this block and so outlives the loop that polls it.
  FixedClock clock;
  {
    AppLoop loop(e, clock, &input);
    ASSERT_EQ(app->load(kRunScene), "");
    loop.step();
    loop.step();
  }
  e.frame(FixedClock::kFrame);  // would read a gone input, were it still plugged in
  // One poll for each of the two steps. The direct frame adds none.
  EXPECT_EQ(input.polls, 2);
}

TEST(ChooseDevice, TheFlagsWinThenTheSystemThenTheDriversDesktop) {
  struct Case {
    const char* language;
    const char* platform;
    bool system;
    bool ok;
    Language wantLanguage;
    PlatformKind wantPlatform;
  };
  // The third row has both flags and the system's choice, and the flags win. The last row is
  // refused for its platform name, yet its language is still expected to be set.
  const Case cases[] = {
      {"", "", false, true, Language::Other, PlatformKind::Desktop},
      {"French", "phone", false, true, Language::French, PlatformKind::Phone},
      {"de", "windows-desktop", true, true, Language::German, PlatformKind::WindowsDesktop},
      {"", "tablet", false, false, Language::Other, PlatformKind::Desktop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + "/" + c.platform);
    Options o;
    o.language = c.language;
    o.platform = c.platform;
    App app;
    app.language = Language::Spanish;  // anything but what is chosen
    app.platform = PlatformKind::Phone;
    EXPECT_EQ(chooseDevice(o, c.system, app), c.ok);
    EXPECT_EQ(app.language, c.wantLanguage);
    // For a refused name the platform is left unchecked.
    if (c.ok) {
      EXPECT_EQ(app.platform, c.wantPlatform);
    }
  }
}

TEST(ChooseDevice, AppliedAtTheLoad) {
  test::TempDir dir;
  // The engine already exists when the two fields are set below, so it is the load that must carry
  // them to its device.
  auto app = test::quietApp(dir.path());
  app->language = Language::Spanish;
  app->platform = PlatformKind::Phone;
  ASSERT_EQ(app->load(0), "");
  EXPECT_EQ(app->engine->device().language(), Language::Spanish);
  EXPECT_EQ(app->engine->device().platform(), PlatformKind::Phone);
}

}  // namespace
}  // namespace sky
