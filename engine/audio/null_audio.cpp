/*
 * Plays nothing, but keeps a table of sounds whose remaining seconds `advance` runs down, and a
 * log of the requests that changed something. A voice names a slot and the serial given at start;
 * serial 0 marks a free slot, so finished or stopped voices no longer resolve and requests on them
 * are ignored without an event.
 */
#include "engine/audio/null_audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sky {

NullAudioBackend::NullAudioBackend() {
  events_.reserve(kMaxEvents);
  sounds_.resize(kFirstSounds);
}

// Growing may move the table, so references to slots must be taken after this call, as `start`
// does.
size_t NullAudioBackend::freeSlot() {
  for (size_t i = 0; i < sounds_.size(); ++i)
    if (sounds_[i].serial == 0) return i;
  sounds_.emplace_back();
  return sounds_.size() - 1;
}

Voice NullAudioBackend::start(const AudioClip& clip, float volume, bool loop) {
  if (clip.id < 0) return {};
  const size_t slot = freeSlot();
  Sound& sound = sounds_[slot];
  sound.serial = nextSerial_++;
  sound.clip.assign(clip.name);
  sound.left = double(clip.seconds);
  sound.loop = loop;
  sound.paused = false;
  sound.volume = volume;
  ++inFlight_;
  record(AudioEvent::Kind::Play, sound);
  const Voice voice{int(slot), sound.serial};
  // A zero-length clip is over as soon as it starts.
  if (!loop && sound.left <= 0) release(sound);
  return voice;
}

// Call it once per sound in flight, after recording: the event copies the serial cleared here, and
// `inFlight_` drops by one.
void NullAudioBackend::release(Sound& sound) {
  sound.serial = 0;
  --inFlight_;
}

void NullAudioBackend::stop(Voice voice) {
  Sound* sound = find(voice);
  if (!sound) return;
  record(AudioEvent::Kind::Stop, *sound);
  release(*sound);
}

void NullAudioBackend::pause(Voice voice) {
  Sound* sound = find(voice);
  if (!sound || sound->paused) return;
  sound->paused = true;
  record(AudioEvent::Kind::Pause, *sound);
}

void NullAudioBackend::resume(Voice voice) {
  Sound* sound = find(voice);
  if (!sound || !sound->paused) return;
  sound->paused = false;
  record(AudioEvent::Kind::Resume, *sound);
}

void NullAudioBackend::setVolume(Voice voice, float volume) {
  Sound* sound = find(voice);
  if (!sound || sound->volume == volume) return;
  sound->volume = volume;
  record(AudioEvent::Kind::Volume, *sound);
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

// Takes a clock reading, not a step: 2.0 then 2.5 uses up 0.5 s, and a later 2.3 uses none because
// `now_` does not go back. Paused sounds keep their time.
void NullAudioBackend::advance(double realSeconds) {
  const double passed = std::isfinite(realSeconds) && realSeconds > now_ ? realSeconds - now_ : 0.0;
  if (std::isfinite(realSeconds)) now_ = std::max(now_, realSeconds);
  if (passed <= 0) return;
  for (Sound& s : sounds_) {
    if (s.serial == 0 || s.loop) continue;
    if (!s.paused) s.left -= passed;
    if (s.left <= 0) release(s);
  }
}

const NullAudioBackend::Sound* NullAudioBackend::find(Voice voice) const {
  if (voice.empty() || voice.channel < 0 || size_t(voice.channel) >= sounds_.size()) return nullptr;
  const Sound& sound = sounds_[size_t(voice.channel)];
  return sound.serial == voice.serial ? &sound : nullptr;
}

NullAudioBackend::Sound* NullAudioBackend::find(Voice voice) {
  return const_cast<Sound*>(std::as_const(*this).find(voice));
}

void NullAudioBackend::record(AudioEvent::Kind kind, const Sound& sound) {
  // Dropping 5000 at once spares shifting the log for each new event, and the size stays within
  // the reserved 10000.
  if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
  AudioEvent& e = events_.emplace_back();
  e.kind = kind;
  e.clip.assign(sound.clip);
  e.volume = sound.volume;
  e.loop = sound.loop;
  e.voice = sound.serial;
}

}  // namespace sky
