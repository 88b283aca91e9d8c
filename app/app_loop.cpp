/*
 * Advances the game one frame for each call of step: the clock gives the seconds, the watchers
 * hear them, the engine runs on them, and the watchers are told again. Focus and background
 * changes come in between steps and act on the same engine, clock and watchers. chooseDevice
 * stands apart and fills in the platform and language of an App.
 */
#include "app/app_loop.h"

#include <cstdio>

#include "app/setup.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/platform/sdl_device.h"
#include "game/menus/c_pause_panel.h"

namespace sky {

bool RealClock::tick(AppLoop&, double& seconds) {
  const auto now = std::chrono::steady_clock::now();
  seconds = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return true;
}

AppLoop::AppLoop(Engine& engine, FrameClock& clock, InputSource* input)
    : engine_(engine), clock_(clock), input_(input) {
  if (input_) engine_.input().setSource(input_);
}

// The input may go with the loop: the engine must not read it after.
AppLoop::~AppLoop() {
  if (input_) engine_.input().setSource(nullptr);
}

bool AppLoop::step() {
  if (background_) return true;
  double seconds = 0;
  // Asked before the watchers, so a clock that has ended leaves no beforeFrame without its
  // afterFrame.
  if (!clock_.tick(*this, seconds)) return false;
  for (FrameWatcher* w : watchers_) w->beforeFrame(seconds);
  engine_.frame(seconds);
  for (FrameWatcher* w : watchers_) w->afterFrame();
  return true;
}

void AppLoop::focusLost() {
  engine_.store().saveSoon();
  if (pauseOnFocusLoss_) pauseAsLookedAway();
}

void AppLoop::pauseAsLookedAway() {
  C_PausePanel::pauseOnFocusLoss(engine_);
  for (FrameWatcher* w : watchers_) w->focusLost();
}

void AppLoop::setBackground(bool on) {
  if (on) focusLost();  // each time the platform says so, as a recording notes it
  // A repeated report saves and may pause again above, but the sound and clock change only on a
  // real switch.
  if (on == background_) return;
  background_ = on;
  if (auto* audio = engine_.system<AudioSystem>()) audio->setSuspended(on);
  // step does not tick the clock in the background, so a RealClock would otherwise give the first
  // frame back the whole absence.
  if (!on) clock_.restart();
}

bool chooseDevice(const Options& options, bool system, App& app) {
  app.platform = system ? sdlPlatform() : PlatformKind::Desktop;
  app.language = system ? sdlDeviceLanguage() : Language::Other;
  if (!options.language.empty()) app.language = languageFromName(options.language);
  if (!options.platform.empty() && !platformFromName(options.platform, app.platform)) {
    std::fprintf(stderr, "skyhop: unknown platform '%s' (desktop, windows-desktop or phone)\n",
                 options.platform.c_str());
    return false;
  }
  return true;
}

}  // namespace sky
