#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/headroom.h"

struct Mix_Chunk;

namespace sky {

/// Sounds on the sound device through SDL_mixer: every clip is synthesised at the device's rate,
/// wrapped as a WAV in memory and loaded (converted and copied) with Mix_LoadWAV_RW.
/// Only one may be open in the process: the mixer's channels are global. The mixer adds its channels
/// and clips what goes over: Headroom turns every channel down while too many loud sounds play.
class MixerBackend : public AudioBackend {
 public:
  /// Opens the device; nullptr with the reason in `error` when there is none (or one is open already).
  static std::unique_ptr<MixerBackend> open(std::string& error);
  ~MixerBackend() override;
  MixerBackend(const MixerBackend&) = delete;
  MixerBackend& operator=(const MixerBackend&) = delete;

  bool real() const override { return true; }
  bool load(const AudioClip& clip, const SoundPreset& preset) override;
  Voice start(const AudioClip& clip, float volume, bool loop) override;
  void stop(Voice voice) override;
  void pause(Voice voice) override;
  void resume(Voice voice) override;
  void setVolume(Voice voice, float volume) override;
  VoiceState state(Voice voice) const override;
  void advance(double realSeconds) override;
  void suspend(bool on) override;

  /// The device's sample rate.
  int rate() const { return rate_; }
  /// The SDL audio driver in use ("pulseaudio", "dummy"...).
  std::string driver() const;

  static constexpr int kFirstChannels = 32;
  static constexpr int kMaxChannels = 128;  // past this the oldest request loses: a new sound is dropped

 private:
  MixerBackend() = default;
  bool owns(Voice voice) const;
  int freeChannel();
  void setChannelVolume(int channel, float volume);
  void applyHeadroom();

  int rate_ = 44100;
  int channels_ = 0;
  uint32_t nextSerial_ = 1;
  std::vector<uint32_t> owner_;     // serial of the voice on each channel
  std::vector<Mix_Chunk*> chunks_;  // by clip id
  std::vector<float> peaks_;        // by clip id: the loudest sample, 0..1
  std::vector<float> volumes_;      // by channel: as asked, before the headroom's gain
  Headroom headroom_;
  float gain_ = 1.0f;           // the headroom's gain, as last applied
  std::vector<int> suspended_;  // channels held by suspend(true)
  bool suspendedNow_ = false;
};

}  // namespace sky
