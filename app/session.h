#pragma once
// A session of the game from the command line: headless or in the window, with what the flags add
// to the plain run: the bot playing, a recording being written, a recording played back.
#include <memory>
#include <optional>
#include <string>

#include "app/replay.h"
#include "app/setup.h"
#include "game/bot/bot_input.h"

namespace sky {

class FrameClock;

/// Checks the flags that go together (a replay brings its own scene, seed and settings) and
/// reads the recording to replay, before the app is made. "" or the message for standard error.
std::string prepareSession(const Options& options, std::optional<Tape>& replay);

class Session {
 public:
  Session(App& app, std::optional<Tape> replay);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Runs options.frames frames headless (all of a replay's, or 600), then writes the screenshot.
  /// 0; 1 when the screenshot or the recording could not be written whole or the replay went
  /// another way than the recording. A quit signal ends the frames early, as a quit.
  int headless();
  /// Opens the window and plays until it closes: the bot as a demo (a key or touch takes over),
  /// a recording of the session, or a replay at the recorded pace. Statuses as headless(). Frames
  /// take the wall's time, or `clock`'s when given (a test that needs known frame times).
  int window(FrameClock* clock = nullptr);

 private:
  InputSource& inputOver(InputSource& person, bool yieldToPerson);
  bool openRecording(const TapeStart& start);
  bool closeRecording();
  std::string start();
  void report();
  void watchWith(AppLoop& loop);

  App& app_;
  Engine& e_;
  std::optional<Replayer> replayer_;
  std::unique_ptr<bot::BotInput> bot_;
  Recorder recorder_;
  bool failed_ = false;
};

}  // namespace sky
