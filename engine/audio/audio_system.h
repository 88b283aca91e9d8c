#pragma once
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/null_audio.h"
#include "engine/audio/synth.h"
#include "engine/core/handle.h"
#include "engine/core/system.h"

namespace sky {

class AudioSource;
class Log;

/// How the audio service starts.
struct AudioConfig {
  /// Folder of the sound presets: clip "jump" is `<soundDir>/jump.sfx`.
  std::string soundDir;
  /// False for headless runs and the driver: no device is tried, the null backend records.
  bool useDevice = true;
  /// Runs on the worker before it makes the clips (tests hold the worker with it).
  std::function<void()> beforeMaking = nullptr;
};

/// The audio service: the clips by name and the backend that plays them. With a device it plays
/// through SDL_mixer; headless, or when no device opens, it runs silent on the recording null
/// backend and says so once on the log. Audio sources find it through their engine.
class AudioSystem : public System {
 public:
  /// Opens the device (when asked) and reads every preset of the sound folder; on a device the
  /// samples are synthesised on a worker thread while the window opens and the first frames run:
  /// plays asked meanwhile start once they are made, other uses of the backend wait for them. A
  /// preset that does not parse gives one warning and a silent clip.
  /// `log` must outlive the system.
  AudioSystem(Log& log, AudioConfig config);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// True when nothing reaches a speaker (headless, or no device).
  bool silent() const { return !backend_->real(); }
  /// The backend, once every clip is ready.
  AudioBackend& backend();
  /// The clips are still being synthesised (on a device, while the window opens). Sources asked to
  /// play meanwhile start at the first frame after, so that no frame waits for the synthesis.
  bool preparing() const;
  /// The null backend's record of requests; nullptr when a real device plays.
  const NullAudioBackend* recorder() const;
  NullAudioBackend* recorder();

  /// The clip of that name. An unknown name gives one warning (the first time) and a silent clip.
  const AudioClip& clip(std::string_view name);
  /// Names of the clips that have samples, sorted.
  std::vector<std::string> clipNames();

  /// Plays a clip on the shared effects channel, for objects that carry no audio source.
  /// Overlaps whatever else plays; nothing to pause or stop later.
  void playEffect(std::string_view name, float volume = 1.0f);
  /// Holds every sound while the app is minimised or in the background; false lets them go on.
  /// Sounds the game paused itself stay paused.
  void setSuspended(bool on);

  /// A source that became active asks to be started if it plays on load; done at the next scene
  /// load or frame start, once its builder has set its clip.
  void queueAutoPlay(AudioSource& source);

  void beginFrame(Engine& engine) override;
  void sceneLoaded(Engine& engine) override;

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  void openBackend(bool useDevice);
  void loadPresets();
  void addClip(const std::string& name, const std::string& text);
  void startLoading();
  void ready();
  void runAutoPlays();

  Log& log_;
  AudioConfig config_;
  std::unique_ptr<AudioBackend> backend_;
  std::unordered_map<std::string, AudioClip, NameHash, std::equal_to<>> clips_;
  std::vector<Ref<AudioSource>> autoPlay_;
  std::vector<std::pair<AudioClip, SoundPreset>> toLoad_;
  std::future<std::vector<std::string>> loading_;  // names of the clips that failed
  int nextClipId_ = 0;
  bool suspended_ = false;
  bool suspendDue_ = false;  // asked while the clips were being made
};

/// Plays a clip as a one-shot on the object's audio source (so a disabled source stays silent),
/// or on the shared effects channel when the object has none. The hook animators call when a state
/// with a clip starts. Does nothing when the engine has no audio system.
void playClipOn(GameObject& object, const std::string& clip);

}  // namespace sky
