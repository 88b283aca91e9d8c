/*
 * Drives the real runWindow loop from inside. A test registers scene 0 with a function that a
 * Script component calls once per frame; that function records what it sees, pushes SDL events and
 * finally quits the device. run() blocks until the loop ends, and the assertions then read the
 * recorded values. An event pushed during one frame takes effect before or in the next, so the
 * expected values are tied to exact frame numbers. The fixture shares one engine, sprite library
 * and set of options between the scene and the loop.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_loop.h"
#include "app/window.h"
#include "engine/core/engine.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"

// The window loop on SDL's dummy video driver: a real SDL window and software renderer that
// nobody sees, so the loop's rules can be checked without a display.

namespace sky {
namespace {

using Clock = std::chrono::steady_clock;

/// Runs a function every frame; the frame number counts from 1.
class Script : public Behaviour {
  SKY_COMPONENT(Script)
 public:
  // Must be set before the first frame, because calling an empty std::function throws; scene()
  // assigns it as soon as the component is added.
  std::function<void(Engine&, int)> step;
  void onFrame() override { step(engine(), ++frame_); }

 private:
  int frame_ = 0;
};

// Also called from a second thread, which works because SDL_PushEvent locks the queue and copies
// the event. Only the type and the window event code are set, so the window ID stays 0.
void pushWindowEvent(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  SDL_PushEvent(&e);
}

class WindowLoopTest : public ::testing::Test {
 protected:
  WindowLoopTest() : sprites(defaultAssetDir(), engine.log()) {
    setDriver("SDL_VIDEODRIVER", "dummy");
    engine.log().setEcho(false);
    options.width = 300;
    options.height = 500;
  }
  ~WindowLoopTest() override {
    for (auto& [name, value] : saved_)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
  }
  void setDriver(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. An
    // empty optional marks a variable that was not set, as distinct from one set to an empty
    // string.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    setenv(name, value, 1);
  }
  /// Scene 0: one object running `step` every frame.
  void scene(std::function<void(Engine&, int)> step) {
    // The step is captured by value because the builder runs later, when the loop loads the scene.
    // What the step itself captures by reference must live until run() returns.
    engine.scenes().add(0, "test",
                        [step](Engine& e) { e.world().create("Script").add<Script>().step = step; });
  }
  int run() { return runWindow(engine, options, WindowHooks{&sprites, {}}); }
  int linesWith(const std::string& text) {
    int n = 0;
    // The comparison adds 0 or 1, so a line holding the text twice still counts once.
    for (auto& line : engine.log().pending()) n += line.text.find(text) != std::string::npos;
    return n;
  }

  // Declared before the sprites, whose constructor takes this engine's log, so the engine is built
  // first and destroyed last.
  Engine engine;
  SpriteLibrary sprites;
  Options options;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(WindowLoopTest, RunsFramesUntilTheDeviceQuits) {
  int frames = 0;
  int screenWidth = 0, screenHeight = 0;
  scene([&](Engine& e, int frame) {
    frames = frame;
    if (auto* r = e.system<RenderSystem>()) {
      screenWidth = r->screen().width;
      screenHeight = r->screen().height;
    }
    if (frame == 5) e.device().quit();
  });
  EXPECT_EQ(run(), 0);
  // Quitting in frame 5 lets that frame finish and starts no sixth.
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(screenWidth, 300);  // drawn at the renderer's output size
  EXPECT_EQ(screenHeight, 500);
  EXPECT_EQ(linesWith("first frame after"), 1);
}

TEST_F(WindowLoopTest, TheCloseButtonQuits) {
  int frames = 0;
  scene([&](Engine&, int frame) {
    frames = frame;
    if (frame == 3) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(frames, 3);
}

TEST_F(WindowLoopTest, TheStoreIsClosedOnQuit) {
  const auto dir = std::filesystem::temp_directory_path() / "skyhop_window_store";
  // Leftovers of an earlier run are removed first; otherwise an old file holding 4 could satisfy
  // the check.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  engine.store().open(dir / "settings.txt", engine.log());
  scene([](Engine& e, int frame) {
    e.store().setInt("frames", frame);
    if (frame == 4) e.device().quit();
  });
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(engine.store().isOpen());
  // A second engine reads the file, so the value has to come from disk and not from the first
  // store's memory.
  Engine reread;
  reread.store().open(dir / "settings.txt", reread.log());
  EXPECT_EQ(reread.store().getInt("frames"), 4);
  reread.store().close();
  std::filesystem::remove_all(dir);
}

TEST_F(WindowLoopTest, AMinimisedWindowRunsNoFramesAndResumesWithoutAJump) {
  std::thread restorer;
  std::vector<Clock::time_point> wall;
  std::vector<float> real;  // the engine's real frame time
  scene([&](Engine& e, int frame) {
    wall.push_back(Clock::now());
    real.push_back(e.time().unscaledDelta);
    if (frame == 3) {
      pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
      // The restore has to come from another thread: no frame runs while the window is minimised,
      // so the script could not push it.
      restorer = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
      });
    }
    if (frame == 8) e.device().quit();
  });
  EXPECT_EQ(run(), 0);
  // Joined before the ASSERT below, which may return early; destroying a thread that is still
  // joinable ends the program.
  restorer.join();
  ASSERT_EQ(wall.size(), 8u);
  // Index 2 is frame 3, which minimises, and index 3 is the first frame after the restore. The 500
  // ms limit leaves slack below the 600 ms sleep.
  EXPECT_GT(wall[3] - wall[2], std::chrono::milliseconds(500));  // no frame ran while minimised
  // The 600 ms away must not reach the game. Had they, the frame clamp would have made the frame
  // exactly its longest, so the resumed frame must stay below that, as ordinary frames do.
  EXPECT_LT(real[3], float(Time::kMaxFrame)) << "the time away counted";
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
}

TEST_F(WindowLoopTest, FocusLossesAndTripsToTheBackgroundReachTheLoop) {
  // The frames after which the loop heard of a focus loss (the window's opening may bring some).
  struct Heard : FrameWatcher {
    // Stamps each loss with the last frame that ran, read through a pointer so that the value is
    // current when the call comes.
    void focusLost() override { at.push_back(*frames); }
    const int* frames = nullptr;
    std::vector<int> at;
  } heard;
  int frames = 0;
  heard.frames = &frames;
  scene([&](Engine& e, int frame) {
    frames = frame;
    if (frame == 2) pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    if (frame == 3) {
      // Both events are queued in one frame, so the return does not depend on the script running
      // while the window is hidden.
      pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
      pushWindowEvent(SDL_WINDOWEVENT_SHOWN);
    }
    if (frame == 5) e.device().quit();
  });
  RealClock clock;
  // Declared outside the hook because the hook returns a reference to it that runWindow goes on
  // using; it is filled in only once the window's input source exists.
  std::optional<AppLoop> loop;
  WindowHooks hooks{&sprites, {}};
  hooks.start = [&](InputSource& window) -> AppLoop& {
    loop.emplace(engine, clock, &window);
    loop->watch(heard);
    // This hook builds its own loop, so it also loads the scene itself; an empty message means
    // that worked.
    EXPECT_EQ(engine.loadSceneNow(0).message(), "");
    return *loop;
  };
  EXPECT_EQ(runWindow(engine, options, hooks), 0);
  EXPECT_EQ(frames, 5) << "back from the background, the frames go on";
  // Losses from the window's opening carry 0, since no frame had run yet. Those left are the focus
  // loss pushed in frame 2 and the hiding in frame 3; showing the window again adds none.
  std::erase(heard.at, 0);
  EXPECT_EQ(heard.at, (std::vector<int>{2, 3})) << "the focus loss and the hidden window";
}

TEST_F(WindowLoopTest, F11TogglesDesktopFullScreen) {
  std::vector<bool> full;
  scene([&](Engine& e, int frame) {
    SDL_Window* window = SDL_RenderGetWindow(e.system<RenderSystem>()->sdl());
    // The desktop flag includes the plain full-screen bit, so the whole mask is compared; a
    // non-zero test would also accept ordinary full screen.
    full.push_back((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                   SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The state is recorded before the key is pushed, so each press shows one frame later: off in
    // frame 1, on in frame 2, off again in frame 3.
    if (frame == 1 || frame == 2) {
      SDL_Event key{};
      key.type = SDL_KEYDOWN;
      key.key.keysym.sym = SDLK_F11;
      key.key.keysym.scancode = SDL_SCANCODE_F11;
      SDL_PushEvent(&key);
    }
    if (frame == 3) e.device().quit();
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(full, (std::vector<bool>{false, true, false}));
}

TEST_F(WindowLoopTest, AnUnknownSceneIsRefusedBeforeAnyWindow) {
  options.scene = 9;
  EXPECT_NE(run(), 0);
  EXPECT_EQ(linesWith("no scene with build index 9"), 1);
  // The render system was never added to the engine, so the refusal came before any drawing was
  // set up.
  EXPECT_EQ(engine.system<RenderSystem>(), nullptr);
}

TEST_F(WindowLoopTest, NoDisplayIsOneLinePointingToTheDriver) {
  // Replaces the dummy driver chosen by the constructor with a name SDL does not have, so opening
  // the video driver fails.
  setDriver("SDL_VIDEODRIVER", "nosuchvideo");
  scene([](Engine& e, int) { e.device().quit(); });
  EXPECT_NE(run(), 0);
  ASSERT_EQ(engine.log().pending().size(), 1u);
  EXPECT_NE(engine.log().pending()[0].text.find("--driver"), std::string::npos);
}

}  // namespace
}  // namespace sky
