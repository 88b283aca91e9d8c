#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace sky {

/// One request the null backend saw.
struct AudioEvent {
  enum class Kind { Play, Stop, Pause, Resume, Volume };
  Kind kind = Kind::Play;
  std::string clip;
  float volume = 0;  // as applied (clamped)
  bool loop = false;
  uint32_t voice = 0;  // the serial of the voice
};

/// The silent backend of headless runs and of machines without a sound device. It keeps what was
/// asked, and lets sounds run out on the real clock, so "playing" means what it would on a device.
class NullAudioBackend : public AudioBackend {
 public:
  /// Room for the record and for as many sounds as a device starts with, so that playing takes
  /// nothing from the heap.
  NullAudioBackend();
  bool real() const override { return false; }
  bool load(const AudioClip&, const SoundPreset&) override { return true; }
  Voice start(const AudioClip& clip, float volume, bool loop) override;
  void stop(Voice voice) override;
  void pause(Voice voice) override;
  void resume(Voice voice) override;
  void setVolume(Voice voice, float volume) override;
  VoiceState state(Voice voice) const override;
  void advance(double realSeconds) override;

  /// Requests in order (the oldest are dropped past kMaxEvents).
  const std::vector<AudioEvent>& events() const { return events_; }
  void clearEvents() { events_.clear(); }
  /// Sounds still in flight (playing or paused).
  int voicesInFlight() const { return inFlight_; }
  /// The applied volume of a voice in flight; -1 when gone.
  float volumeOf(Voice voice) const;

  static constexpr size_t kMaxEvents = 10000;
  static constexpr size_t kFirstSounds = 32;  // more grow the table

 private:
  // A slot of the sound table, like a device's channel; free while its serial is 0. A freed
  // slot keeps its name's storage for the next sound.
  struct Sound {
    uint32_t serial = 0;
    std::string clip;
    double left = 0;  // seconds still to play; loops never run out
    bool loop = false;
    bool paused = false;
    float volume = 0;
  };
  const Sound* find(Voice voice) const;
  Sound* find(Voice voice);
  void release(Sound& sound);
  size_t freeSlot();
  void record(AudioEvent::Kind kind, const Sound& sound);

  std::vector<Sound> sounds_;
  int inFlight_ = 0;
  std::vector<AudioEvent> events_;
  uint32_t nextSerial_ = 1;
  double now_ = 0;
};

}  // namespace sky
