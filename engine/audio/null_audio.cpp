#include "engine/audio/null_audio.h"

#include <algorithm>
#include <cmath>

namespace sky {

Voice NullAudioBackend::start(const AudioClip& clip, float volume, bool loop) {
  if (clip.id < 0) return {};
  const uint32_t serial = nextSerial_++;
  Sound& sound = voices_[serial];
  sound = {clip.name, double(clip.seconds), loop, false, volume};
  record(AudioEvent::Kind::Play, sound, serial);
  // A zero-length clip is over as soon as it starts.
  if (!loop && sound.left <= 0) voices_.erase(serial);
  return {0, serial};
}

void NullAudioBackend::stop(Voice voice) {
  auto it = voices_.find(voice.serial);
  if (it == voices_.end()) return;
  record(AudioEvent::Kind::Stop, it->second, voice.serial);
  voices_.erase(it);
}

void NullAudioBackend::pause(Voice voice) {
  auto it = voices_.find(voice.serial);
  if (it == voices_.end() || it->second.paused) return;
  it->second.paused = true;
  record(AudioEvent::Kind::Pause, it->second, voice.serial);
}

void NullAudioBackend::resume(Voice voice) {
  auto it = voices_.find(voice.serial);
  if (it == voices_.end() || !it->second.paused) return;
  it->second.paused = false;
  record(AudioEvent::Kind::Resume, it->second, voice.serial);
}

void NullAudioBackend::setVolume(Voice voice, float volume) {
  auto it = voices_.find(voice.serial);
  if (it == voices_.end() || it->second.volume == volume) return;
  it->second.volume = volume;
  record(AudioEvent::Kind::Volume, it->second, voice.serial);
}

VoiceState NullAudioBackend::state(Voice voice) const {
  const Sound* sound = find(voice);
  if (!sound) return VoiceState::Gone;
  return sound->paused ? VoiceState::Paused : VoiceState::Playing;
}

float NullAudioBackend::volumeOf(Voice voice) const {
  const Sound* sound = find(voice);
  return sound ? sound->volume : -1.0f;
}

void NullAudioBackend::advance(double realSeconds) {
  const double passed = std::isfinite(realSeconds) && realSeconds > now_ ? realSeconds - now_ : 0.0;
  if (std::isfinite(realSeconds)) now_ = std::max(now_, realSeconds);
  if (passed <= 0) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Sound& s = it->second;
    if (!s.paused && !s.loop) s.left -= passed;
    it = !s.loop && s.left <= 0 ? voices_.erase(it) : std::next(it);
  }
}

const NullAudioBackend::Sound* NullAudioBackend::find(Voice voice) const {
  auto it = voices_.find(voice.serial);
  return it == voices_.end() ? nullptr : &it->second;
}

void NullAudioBackend::record(AudioEvent::Kind kind, const Sound& sound, uint32_t serial) {
  if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
  events_.push_back({kind, sound.clip, sound.volume, sound.loop, serial});
}

}  // namespace sky
