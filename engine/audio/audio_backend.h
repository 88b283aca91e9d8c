#pragma once
#include <cstdint>
#include <string>

namespace sky {

struct SoundPreset;

/// A sound the game can play, by name. Silent clips (missing or broken preset) have no samples.
struct AudioClip {
  std::string name;
  float seconds = 0;   // length of one pass
  bool music = false;  // music always loops
  int id = -1;         // the backend's slot for its samples; -1 = silent
};

/// One sound in flight: a channel and the serial of the start that took it, so a handle to a sound
/// that ended never reaches the next sound on the same channel.
struct Voice {
  int channel = -1;
  uint32_t serial = 0;
  bool empty() const { return serial == 0; }
};

enum class VoiceState { Gone, Playing, Paused };

/// Where sounds go: SDL_mixer on a real device, or the recording null backend. Volumes passed in are
/// already clamped to [0, 1].
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// False for the null backend (headless, or no device).
  virtual bool real() const = 0;
  /// Prepares the samples of a clip; false when it cannot (the clip stays silent).
  virtual bool load(const AudioClip& clip, const SoundPreset& preset) = 0;
  /// Starts a clip from its beginning; an empty voice when it cannot.
  virtual Voice start(const AudioClip& clip, float volume, bool loop) = 0;
  virtual void stop(Voice voice) = 0;
  virtual void pause(Voice voice) = 0;
  virtual void resume(Voice voice) = 0;
  virtual void setVolume(Voice voice, float volume) = 0;
  virtual VoiceState state(Voice voice) const = 0;
  /// Real seconds since start-up; the null backend lets its sounds run out with it.
  virtual void advance(double /*realSeconds*/) {}
  /// Holds every sound while the app is in the background, without touching the ones the game paused.
  virtual void suspend(bool /*on*/) {}
};

}  // namespace sky
