#pragma once
// Recordings of a run and their replay: a run is its start (build, seed, scene, screen, device,
// settings store) and, frame by frame, the real time and input it got. The same build plays the
// same start and frames to the same end, which makes a recording a bug report.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_loop.h"
#include "engine/input/input_tape.h"
#include "engine/platform/device.h"
#include "engine/store/store_format.h"

namespace sky {

class Engine;
class ReplacingFile;
struct App;
struct TapeStream;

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

/// `screen` with its safe area inside it, as the game keeps every screen: a value that is not finite
/// makes the whole screen the safe area; the rest is clamped to the screen's edges. What a recording
/// holds, so that its reader, which refuses anything else, takes it.
TapeScreen fittedScreen(TapeScreen screen);

/// The screen the engine draws on (its render system's); `fallback` without one.
TapeScreen screenOf(Engine& engine, const TapeScreen& fallback);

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

/// The longest line a recording may have (a frame's input is a few hundred bytes at most; a settings
/// line is bounded by the store's key limit).
inline constexpr size_t kMaxTapeLineBytes = 32 << 10;
/// The most frames a recording holds: about nine hours at 60 frames a second. The writer stops there.
inline constexpr uint64_t kMaxTapeFrames = 2'000'000;

struct Tape {
  TapeStart start;
  std::vector<TapeEntry> entries;  // empty when scanned: the replay reads them from `file`
  std::filesystem::path file;      // set by scanTape()
  uint64_t frameCount = 0;
  bool complete = false;  // it has its end line; a recording that stopped with its game has not
  uint64_t frames() const;
};

/// Reads a recording. "" when it can be played, else the reason in one sentence: not a recording,
/// made by another build, damaged (a line that does not read, a checksum that does not match), too
/// long (a line over kMaxTapeLineBytes, more than kMaxTapeFrames frames), not a regular file.
std::string parseTape(std::string_view text, Tape& tape);
std::string readTape(const std::filesystem::path& file, Tape& tape);
/// Checks a recording as readTape() does, reading it as a stream: its start and frame count, no
/// entries (a Replayer reads them from the file as it plays), so a long one costs no memory.
std::string scanTape(const std::filesystem::path& file, Tape& tape);

/// The start of a run about to load headless: the seed the random source was given, the app's
/// next-load screen and device, the store as it is now.
TapeStart tapeStartOf(App& app, uint32_t seed, int scene);

/// Writes a recording while the run goes, a line per frame or event, so a game that stops leaves
/// every frame up to there; close() writes the end line with the checksum.
/// Writes a recording while the run goes, a line per frame or event, so a game that stops leaves
/// every frame up to there; close() writes the end line with the checksum. The file is the game's
/// own (made beside the target and renamed into place: a link there is replaced), every write is
/// checked, and close() says whether all of it reached the disk. Stops taking frames at
/// kMaxTapeFrames.
class TapeWriter {
 public:
  TapeWriter();
  ~TapeWriter();
  /// Starts the file with the run's start; "" or why it cannot be written.
  std::string open(const std::filesystem::path& file, const TapeStart& start);
  bool isOpen() const { return out_ != nullptr; }
  void frame(double seconds, const InputFrame& input);
  void focusLost();
  void screen(const TapeScreen& screen);
  void check(uint64_t frame, uint64_t hash);
  /// "" when the whole recording is on disk, else what went wrong (the first failed write).
  std::string close();
  uint64_t frames() const { return frames_; }
  /// True once kMaxTapeFrames were written.
  bool full() const { return full_; }

 private:
  void line(const std::string& text);
  bool flush();
  std::unique_ptr<ReplacingFile> out_;
  std::string buffer_;  // lines not written yet
  uint32_t crc_ = 0;    // of everything so far: the end line's checksum
  uint64_t frames_ = 0;
  bool full_ = false;
  std::string error_;
};

/// How often the state is hashed into a recording and checked in its replay.
inline constexpr uint64_t kCheckEvery = 60;

/// Records the run of an app: its input source is wrapped so each frame's input goes to the file
/// with the frame's real time and the screen it ran on, the player's focus losses, and the state
/// hash every kCheckEvery frames. Watches the app's loop.
class Recorder : public FrameWatcher {
 public:
  explicit Recorder(Engine& engine) : engine_(engine) {}
  /// Opens the file with the run's start; "" or the error.
  std::string open(const std::filesystem::path& file, const TapeStart& start);
  /// The source to give the engine: `source`'s frames, recorded.
  InputSource& wrap(InputSource* source);
  void beforeFrame(double seconds) override;
  void afterFrame() override;
  void focusLost() override { tape_.focusLost(); }
  /// Writes the end line. Before the engine's input source is changed or the engine goes. "" or
  /// why the recording is incomplete.
  std::string close() { return tape_.close(); }
  uint64_t frames() const { return tape_.frames(); }
  bool full() const { return tape_.full(); }

 private:
  Engine& engine_;
  TapeWriter tape_;
  std::optional<RecordingInput> input_;
  double seconds_ = 0;
  TapeScreen screen_;
  uint64_t done_ = 0;
};

/// Plays a recording into an app: the clock of its loop, giving each frame its recorded time and
/// input and carrying out what happened between frames (a screen change, a focus loss); and a
/// watcher of the loop, checking the state hashes as it goes.
class Replayer : public FrameClock, public FrameWatcher {
 public:
  /// A scanned tape (scanTape) is read from its file as it plays.
  Replayer(Engine& engine, Tape tape);
  ~Replayer() override;
  const Tape& tape() const { return tape_; }
  InputSource& input() { return input_; }
  /// False when the recording is over.
  bool tick(AppLoop& loop, double& seconds) override;
  /// Compares the state with the recording's check for the frame.
  void afterFrame() override;
  /// The first frame whose state differs from the recording's (0: none so far).
  uint64_t divergedAt() const { return diverged_; }
  uint64_t framesPlayed() const { return played_; }

 private:
  const TapeEntry* peek();
  void pop();

  Engine& engine_;
  Tape tape_;
  std::unique_ptr<TapeStream> stream_;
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
