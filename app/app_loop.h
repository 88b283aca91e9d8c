#pragma once
// The game's frame, the same in the window, headless, the page and a replay: each frame takes its
// real seconds from a clock (the wall's, fixed, or a recording's), reads an input source, runs the
// engine's frame (which draws when the engine has a render system), then the after-frame work. The
// platforms around it only pump their events into it: focus lost, background, quit.
#include <chrono>
#include <vector>

#include "app/options.h"
#include "engine/platform/device.h"

namespace sky {

class AppLoop;
class Engine;
class InputSource;
struct App;

/// Where each frame's real seconds come from.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  /// The real seconds of the next frame; false when there are no more frames (a recording is
  /// over). `loop` hears what happened before the frame (a recording's focus losses).
  virtual bool tick(AppLoop& loop, double& seconds) = 0;
  /// The time since the last frame (a scene load, a pause in the background) is no game time.
  virtual void restart() {}
};

/// The wall's time since the last frame; the engine clamps a long one.
class RealClock : public FrameClock {
 public:
  bool tick(AppLoop& loop, double& seconds) override;
  void restart() override { last_ = std::chrono::steady_clock::now(); }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

/// The same seconds every frame: headless runs, the driver.
class FixedClock : public FrameClock {
 public:
  static constexpr double kFrame = 1.0 / 60.0;
  explicit FixedClock(double seconds = kFrame) : seconds_(seconds) {}
  bool tick(AppLoop&, double& seconds) override {
    seconds = seconds_;
    return true;
  }

 private:
  double seconds_;
};

/// Work around each frame: a recording, a replay's checks, the page's vibrations.
class FrameWatcher {
 public:
  virtual ~FrameWatcher() = default;
  /// Before the engine's frame, with the real seconds it gets.
  virtual void beforeFrame(double /*seconds*/) {}
  virtual void afterFrame() {}
  /// The player looked away and the loop paused the run.
  virtual void focusLost() {}
};

class AppLoop {
 public:
  /// Plugs `input` into the engine until the loop goes, which leaves the engine with no input
  /// source (null: the engine keeps its own).
  AppLoop(Engine& engine, FrameClock& clock, InputSource* input);
  ~AppLoop();
  AppLoop(const AppLoop&) = delete;
  AppLoop& operator=(const AppLoop&) = delete;

  /// Watchers run in the order they were added; each must outlive the loop.
  void watch(FrameWatcher& watcher) { watchers_.push_back(&watcher); }
  /// Whether a focus loss the platform reports pauses the run. Off for a replay, which plays the
  /// recorded ones, and for tools that play in a window nobody watches.
  void setPauseOnFocusLoss(bool on) { pauseOnFocusLoss_ = on; }

  /// One frame. No frame in the background; false when the clock has no more frames.
  bool step();
  /// The time until now is no game time (the scene just loaded).
  void restartClock() { clock_.restart(); }

  /// The platform's window or tab lost focus: save now, and (unless off) pause the run.
  void focusLost();
  /// The run pauses as it did when the player looked away: a recording's focus loss.
  void pauseAsLookedAway();
  /// The app went to the background (minimised, hidden, a phone's home button) or came back: no
  /// frames and no sound while there, a save and a pause on the way, no jump on return.
  void setBackground(bool on);
  bool background() const { return background_; }

  Engine& engine() { return engine_; }

 private:
  Engine& engine_;
  FrameClock& clock_;
  InputSource* input_;
  std::vector<FrameWatcher*> watchers_;
  bool pauseOnFocusLoss_ = true;
  bool background_ = false;
};

/// The device the game believes it runs on, decided once for the app: what the flags name; else, in
/// a window or a page (`system`), the system's language and platform; else a desktop with no
/// language, as the driver starts. A replay replaces it with the recorded one. False, with a line on
/// standard error, for a platform name that is none.
bool chooseDevice(const Options& options, bool system, App& app);

}  // namespace sky
