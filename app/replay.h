#pragma once
// Recordings of a run and their replay: a run is its start (build, seed, scene, screen, device,
// settings store) and, frame by frame, the real time and input it got. The same build plays the
// same start and frames to the same end, which makes a recording a bug report.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_tape.h"
#include "engine/platform/device.h"
#include "engine/store/store_format.h"

namespace sky {

class Engine;
struct App;

/// This build: the game's version and the commit it was built from. A recording plays only on the
/// build that made it.
const char* buildVersion();

/// What a run is at a moment, as one number: the scene, the game time, every object's name, active
/// flag and position in scene order, and every key of the settings store.
uint64_t stateHash(Engine& engine);

/// The screen in drawing pixels and its safe area (origin bottom left).
struct TapeScreen {
  int width = 1080, height = 1920;
  std::array<float, 4> safeArea{0, 0, 1080, 1920};
  bool operator==(const TapeScreen&) const = default;
};

/// Everything a run starts from.
struct TapeStart {
  std::string build;
  uint32_t seed = 1;
  int scene = 0;
  TapeScreen screen;
  PlatformKind platform = PlatformKind::Desktop;
  Language language = Language::Other;
  StoreData store;
};

/// A frame with its real time and input, or what happened between two frames.
struct TapeEntry {
  enum class Kind { Frame, FocusLost, Screen, Check };
  Kind kind = Kind::Frame;
  double seconds = 0;  // Frame: the real time given to it
  InputFrame input;    // Frame
  TapeScreen screen;   // Screen: the screen from the next frame on
  uint64_t frame = 0;  // Check: after this many frames ...
  uint64_t hash = 0;   // ... the state hash was this
};

struct Tape {
  TapeStart start;
  std::vector<TapeEntry> entries;
  bool complete = false;  // it has its end line; a recording that stopped with its game has not
  uint64_t frames() const;
};

/// Reads a recording. "" when it can be played, else the reason in one sentence: not a recording,
/// made by another build, or damaged (a line that does not read, a checksum that does not match).
std::string parseTape(std::string_view text, Tape& tape);
std::string readTape(const std::filesystem::path& file, Tape& tape);

/// The start of a run about to load headless: the seed the random source was given, the app's
/// next-load screen and device, the store as it is now.
TapeStart tapeStartOf(App& app, uint32_t seed, int scene);

/// Writes a recording while the run goes, a line per frame or event, so a game that stops leaves
/// every frame up to there; close() writes the end line with the checksum.
class TapeWriter {
 public:
  ~TapeWriter() { close(); }
  /// Starts the file with the run's start; "" or why it cannot be written.
  std::string open(const std::filesystem::path& file, const TapeStart& start);
  bool isOpen() const { return out_.is_open(); }
  void frame(double seconds, const InputFrame& input);
  void focusLost();
  void screen(const TapeScreen& screen);
  void check(uint64_t frame, uint64_t hash);
  void close();
  uint64_t frames() const { return frames_; }

 private:
  void line(const std::string& text);
  std::ofstream out_;
  std::string written_;  // everything so far: the end line's checksum covers it
  uint64_t frames_ = 0;
};

/// How often the state is hashed into a recording and checked in its replay.
inline constexpr uint64_t kCheckEvery = 60;

/// Records the run of an app: its input source is wrapped so each frame's input goes to the file
/// with the frame's real time, and the state hash every kCheckEvery frames.
class Recorder {
 public:
  explicit Recorder(Engine& engine) : engine_(engine) {}
  /// Opens the file with the run's start; "" or the error.
  std::string open(const std::filesystem::path& file, const TapeStart& start);
  /// The source to give the engine: `source`'s frames, recorded.
  InputSource& wrap(InputSource* source);
  /// Before engine.frame(seconds): the screen it runs on, and its time.
  void beforeFrame(double seconds, const TapeScreen& screen);
  /// After engine.frame().
  void afterFrame();
  void focusLost() { tape_.focusLost(); }
  /// Writes the end line. Before the engine's input source is changed or the engine goes.
  void close() { tape_.close(); }
  uint64_t frames() const { return tape_.frames(); }

 private:
  Engine& engine_;
  TapeWriter tape_;
  std::optional<RecordingInput> input_;
  double seconds_ = 0;
  TapeScreen screen_;
  uint64_t done_ = 0;
};

/// Plays a recording into an app: applies its start, then gives each frame its recorded time and
/// input, and checks the state hashes as it goes.
class Replayer {
 public:
  Replayer(Engine& engine, Tape tape) : engine_(engine), tape_(std::move(tape)) {}
  const Tape& tape() const { return tape_; }
  InputSource& input() { return input_; }
  /// Before the next frame: carries out the events before it (`onScreen` for a screen change,
  /// focus losses pause the run) and sets its input; its real time in `seconds`. False when the
  /// recording is over.
  bool beforeFrame(double& seconds, const std::function<void(const TapeScreen&)>& onScreen);
  /// After the frame: compares the state with the recording's check for it.
  void afterFrame();
  /// The first frame whose state differs from the recording's (0: none so far).
  uint64_t divergedAt() const { return diverged_; }
  uint64_t framesPlayed() const { return played_; }

 private:
  Engine& engine_;
  Tape tape_;
  ReplayInput input_;
  size_t next_ = 0;
  uint64_t played_ = 0;
  uint64_t diverged_ = 0;
};

/// Puts the start of a recording into an app before its scene loads: the seed, the screen, the
/// device, and every key of the recorded store. The app's store must hold nothing else: a fresh
/// one, or one opened on the file writeStartSettings() made.
void applyTapeStart(App& app, const TapeStart& start);
/// Makes `file` the settings file a replay starts from: the recorded store in it, or no file when
/// the store was empty (as the recorded run found none). "" or why it could not.
std::string writeStartSettings(const std::filesystem::path& file, const StoreData& store);

}  // namespace sky
