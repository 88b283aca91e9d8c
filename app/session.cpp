/*
 * Runs one game session from the command line, headless or in a window, on one chain of parts: an
 * input source (scripted, window, bot or replay), optionally wrapped by the recorder, feeds an app
 * loop whose clock is fixed, real or the replay itself. Flags are checked and the tape is scanned
 * before the app exists; the session then puts the recorded start into the app, and the scene
 * loads after that. At the end the recording is closed and the replay's result reported, and both
 * count in the exit status.
 */
#include "app/session.h"

#include <cstdio>

#include "app/services.h"
#include "app/signals.h"
#include "app/window.h"

namespace sky {

namespace {

constexpr int kHeadlessFrames = 600;

// The flags a replay brings along itself.
std::string notWithReplay(const Options& o) {
  // The first match in this order is the one named: with both --seed and --driver given, the
  // message speaks of --seed. Flags not listed, such as --frames, --data-dir and --screenshot, may
  // go with a replay.
  const char* flag = o.sceneGiven          ? "--scene"
                     : o.seed              ? "--seed"
                     : o.autoplay          ? "--autoplay"
                     : !o.record.empty()   ? "--record"
                     : o.driver            ? "--driver"
                     : !o.language.empty() ? "--language"
                     : !o.platform.empty() ? "--platform"
                     : o.safeArea          ? "--safe-area"
                                           : nullptr;
  if (!flag) return "";
  return std::string("--replay plays the recording's own scene, seed, screen, device and settings: ") + flag +
         " does not go with it";
}

}  // namespace

// The two driver clashes are refused with or without a replay. `replay` is set as the last step,
// so after an error it is still what the caller passed in.
std::string prepareSession(const Options& o, std::optional<Tape>& replay) {
  if (o.driver && o.autoplay)
    return "--autoplay does not go with --driver: the driver's command 'bot on' plays";
  if (o.driver && !o.record.empty())
    return "--record works in the window or with --frames, not with --driver";
  if (o.replay.empty()) return "";
  if (std::string clash = notWithReplay(o); !clash.empty()) return clash;
  Tape tape;
  if (std::string why = scanTape(o.replay, tape); !why.empty())
    return "cannot play '" + o.replay + "': " + why;
  // A tape without its end line is still played, up to the last frame it holds; this is a notice,
  // not an error.
  if (!tape.complete)
    std::fprintf(stderr,
                 "skyhop: '%s' has no end line (its game stopped while recording); playing its %llu frames\n",
                 o.replay.c_str(), static_cast<unsigned long long>(tape.frames()));
  // Without a data folder of its own the replay keeps its settings in memory: the player's are not
  // touched. With one, that folder's settings start as the recorded ones.
  if (!o.dataDir.empty())
    if (std::string why = writeStartSettings(settingsPath(o), tape.start.store); !why.empty()) return why;
  replay = std::move(tape);
  return "";
}

Session::Session(App& app, std::optional<Tape> replay) : app_(app), e_(*app.engine), recorder_(*app.engine) {
  if (!replay) return;
  // Must come before the move below, which hands the tape and its start over to the replayer.
  applyTapeStart(app_, replay->start);
  replayer_.emplace(e_, std::move(*replay));
}

// The engine must not keep a source that dies with the session: the bot, the recorder's wrapper
// and the replay's input are members, destroyed after this body. The app's scripted source takes
// over, so the app has to outlive the session. The recording is closed first, as Recorder::close()
// asks.
Session::~Session() {
  recorder_.close();
  e_.input().setSource(&app_.scripted);  // before the bot goes
}

// Gives back `person` itself without --autoplay. Otherwise the bot sits on top of it and is owned
// by the session, because the returned reference is used for the whole run; a second call would
// destroy the first bot.
InputSource& Session::inputOver(InputSource& person, bool yieldToPerson) {
  if (!app_.options.autoplay) return person;
  bot_ = std::make_unique<bot::BotInput>(e_, &person, yieldToPerson);
  return *bot_;
}

bool Session::openRecording(const TapeStart& start) {
  if (app_.options.record.empty()) return true;
  const std::string error = recorder_.open(app_.options.record, start);
  if (!error.empty()) std::fprintf(stderr, "skyhop: %s\n", error.c_str());
  return error.empty();
}

// divergedAt() counts frames from 1, so 0 can stand for no difference. A difference sets failed_,
// which is why both callers run this before they work out their status.
void Session::report() {
  if (!replayer_) return;
  if (const uint64_t at = replayer_->divergedAt()) {
    std::fprintf(
        stderr,
        "skyhop: the replay went another way than the recording: the state differs after frame %llu\n",
        static_cast<unsigned long long>(at));
    failed_ = true;
  } else {
    std::fprintf(stderr, "skyhop: the replay matched the recording at every check (%llu frames played)\n",
                 static_cast<unsigned long long>(replayer_->framesPlayed()));
  }
}

int Session::headless() {
  const Options& o = app_.options;
  const int scene = replayer_ ? replayer_->tape().start.scene : o.scene;
  InputSource* source = replayer_ ? &replayer_->input() : &inputOver(app_.scripted, false);
  if (!o.record.empty()) {
    // Taken before the scene loads, so the tape holds the store as the run finds it, not as the
    // scene leaves it.
    if (!openRecording(tapeStartOf(app_, o.seed.value_or(1), scene))) return 1;
    // The recorder goes outermost: with the bot on, the tape gets the bot's input, and a replay
    // needs no bot.
    source = &recorder_.wrap(source);
  }
  FixedClock fixed;
  // In a replay the replayer is the loop's clock as well as the owner of its input, so each
  // frame's time and input come from the same tape entry.
  AppLoop loop(e_, replayer_ ? *replayer_ : static_cast<FrameClock&>(fixed), source);
  watchWith(loop);
  const std::string err = app_.load(scene);
  if (!err.empty()) std::fprintf(stderr, "skyhop: %s\n", err.c_str());
  // An explicit --frames wins, even 0. For a tape of 120 frames, no flag plays 120, --frames 50
  // stops after 50, and --frames 500 ends at the tape's end through the break below.
  const long frames = o.frames >= 0 ? o.frames
                      : replayer_   ? long(replayer_->tape().frames())
                                    : kHeadlessFrames;
  std::fprintf(stderr, "skyhop: running %ld frames headless (no window)\n", frames);
  for (long i = 0; i < frames && !e_.device().quitRequested() && !quitSignal(); ++i) {
    if (!loop.step()) {
      std::fprintf(stderr, "skyhop: the recording ends after %llu frames\n",
                   static_cast<unsigned long long>(replayer_->framesPlayed()));
      break;
    }
  }
  int status = 0;
  if (!o.screenshot.empty()) {
    const std::string shot = takeScreenshot(app_, o.screenshot);
    if (shot.empty())
      std::fprintf(stderr, "skyhop: wrote %s\n", o.screenshot.c_str());
    else
      std::fprintf(stderr, "skyhop: %s\n", shot.c_str());
    // A failed screenshot does not end the run here: the recording is still closed and the replay
    // still reported.
    status = shot.empty() ? 0 : 1;
  }
  if (!closeRecording()) status = 1;
  report();
  e_.store().close();
  return failed_ ? 1 : status;
}

bool Session::closeRecording() {
  // Both values are read before close(), so the messages below do not depend on what closing
  // leaves behind.
  const uint64_t frames = recorder_.frames();
  const bool full = recorder_.full();
  const std::string error = recorder_.close();
  if (!error.empty()) {
    std::fprintf(stderr, "skyhop: %s\n", error.c_str());
    return false;
  }
  if (full)
    std::fprintf(stderr,
                 "skyhop: the recording stopped at its limit of %llu frames; the rest was not recorded\n",
                 static_cast<unsigned long long>(kMaxTapeFrames));
  if (frames > 0)
    std::fprintf(stderr, "skyhop: recorded %llu frames to %s\n", static_cast<unsigned long long>(frames),
                 app_.options.record.c_str());
  return true;
}

// What plays besides the engine: the recording, the replay's checks.
void Session::watchWith(AppLoop& loop) {
  if (!app_.options.record.empty()) loop.watch(recorder_);
  if (replayer_) loop.watch(*replayer_);
  // Pausing on a real focus loss would add something the tape does not have and could lead the
  // replay astray.
  loop.setPauseOnFocusLoss(!replayer_);  // a replay plays the recorded focus losses
}

int Session::window(FrameClock* clock) {
  // A copy, because a replay puts its own scene into it.
  Options o = app_.options;
  if (replayer_) o.scene = replayer_->tape().start.scene;
  RealClock real;
  // Lives outside the hook, which fills it once the window's input exists and returns a reference
  // to it; it must last until runWindow() is done.
  std::optional<AppLoop> loop;
  WindowHooks hooks{app_.sprites.get(), connectRenderer};
  hooks.start = [&](InputSource& window) -> AppLoop& {
    InputSource* source = replayer_ ? &replayer_->input() : &inputOver(window, true);
    if (!o.record.empty()) source = &recorder_.wrap(source);
    FrameClock& own = clock ? *clock : static_cast<FrameClock&>(real);
    loop.emplace(e_, replayer_ ? *replayer_ : own, source);
    watchWith(*loop);
    if (!replayer_) {
      TapeStart start = tapeStartOf(app_, o.seed.value_or(1), o.scene);
      // In the window the app's next-load screen need not be the real one, so the renderer's
      // screen is recorded, with the former as fallback.
      start.screen = screenOf(e_, start.screen);
      openRecording(start);
    }
    if (const std::string err = app_.load(o.scene); !err.empty()) e_.log().error(err);  // loaded all the same
    return *loop;
  };
  hooks.fixedScreen = replayer_.has_value();
  const int rc = runWindow(e_, o, hooks);
  // Closed and reported even when the window failed, so the recording gets its end line; the
  // window's own status then takes precedence.
  const bool recorded = closeRecording();
  report();
  if (rc != 0) return rc;
  return failed_ || !recorded ? 1 : 0;
}

}  // namespace sky
