/*
 * Plays one main sound and a limited set of overlapping one-shots for a game object, through the
 * audio system's backend. A play asked for while clips are being prepared, or due on load, is only
 * marked by a flag and queued; runAutoPlay later settles it. Becoming inactive or detached stops
 * everything. The voices kept here are handles, so the backend is asked whether a sound still
 * runs.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

namespace sky {

namespace {
// NaN needs its own test because clamp would hand it through, and the backend expects a volume
// from 0 to 1.
float applied(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Compares bits because NaN never equals itself: with == an untouched NaN volume would look
// changed at every describe.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

AudioSystem* AudioSource::audio() const { return engine().system<AudioSystem>(); }

void AudioSource::setVolume(float volume) {
  volume_ = volume;
  AudioSystem* a = audio();
  if (!a || silentNow()) return;  // a play still to come takes the volume when it starts
  AudioBackend& backend = a->backend();
  backend.setVolume(main_.voice, applied(volume_));
  // The unclamped scale is kept per shot, so the product is clamped anew: scale 3 plays at 1 under
  // volume 0.5, and at 0.6 once the volume drops to 0.2.
  for (auto& s : oneShots_) backend.setVolume(s.voice, applied(volume_ * s.scale));
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) return;
  ++plays_;
  AudioSystem* a = audio();
  if (!a) return;
  if (a->preparing()) {  // the clips are still being made: start once they are, not holding the frame
    // Repeated calls while preparing add one queue entry and end in one start, though each counts
    // in plays_.
    if (!playDue_) a->queueAutoPlay(*this);
    playDue_ = true;
    return;
  }
  startMain(*a);
}

void AudioSource::startMain(AudioSystem& a) {
  a.backend().stop(main_.voice);
  const AudioClip& c = a.clip(clip);
  main_ = {a.backend().start(c, applied(volume_), loop || c.music), 1.0f};
}

void AudioSource::playOneShot(std::string_view clipName, float volumeScale) {
  if (!isActiveAndEnabled()) return;
  ++plays_;
  AudioSystem* a = audio();
  if (!a) return;
  // Ended shots are dropped first, so they do not use up the limit. New ones go to the back, which
  // makes the front the oldest and the one to give way.
  prune(*a);
  if (oneShots_.size() >= kMaxOneShots) {
    a->backend().stop(oneShots_.front().voice);
    oneShots_.erase(oneShots_.begin());
  }
  const float scale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
  const AudioClip& c = a->clip(clipName);
  // The source's loop field has no say here; only a music clip repeats.
  const Voice voice = a->backend().start(c, applied(volume_ * scale), c.music);
  if (!voice.empty()) oneShots_.push_back({voice, scale});
}

void AudioSource::pause() {
  pauseDue_ = playDue_;  // a play still to come starts held
  AudioSystem* a = audio();
  if (!a || silentNow()) return;
  a->backend().pause(main_.voice);
  for (auto& s : oneShots_) a->backend().pause(s.voice);
}

void AudioSource::unPause() {
  pauseDue_ = false;
  AudioSystem* a = audio();
  if (!a || silentNow()) return;
  a->backend().resume(main_.voice);
  for (auto& s : oneShots_) a->backend().resume(s.voice);
}

void AudioSource::stop() { stopAll(); }

void AudioSource::stopAll() {
  // Cleared before the early return, so a waiting play is cancelled even when nothing sounds yet.
  // Its queue entry then finds nothing due.
  playDue_ = pauseDue_ = false;
  if (silentNow()) return;
  if (AudioSystem* a = audio()) {
    a->backend().stop(main_.voice);
    for (auto& s : oneShots_) a->backend().stop(s.voice);
  }
  main_ = {};
  oneShots_.clear();
}

bool AudioSource::anyIn(VoiceState state) const {
  AudioSystem* a = audio();
  if (!a || silentNow()) return false;
  const AudioBackend& backend = a->backend();
  if (backend.state(main_.voice) == state) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&](const Sound& s) { return backend.state(s.voice) == state; });
}

bool AudioSource::isPlaying() const { return anyIn(VoiceState::Playing); }
bool AudioSource::isPaused() const { return anyIn(VoiceState::Paused); }

void AudioSource::prune(AudioSystem& a) {
  if (oneShots_.empty()) return;
  const AudioBackend& backend = a.backend();
  std::erase_if(oneShots_, [&](const Sound& s) { return backend.state(s.voice) == VoiceState::Gone; });
}

void AudioSource::describe(Describer& d) {
  // Written through the driver like any field, applied like a call from the game.
  bool on = enabled();
  d.field("enabled", on);
  if (on != enabled()) setEnabled(on);
  d.value("playing", FieldValue::of(isPlaying()));
  d.value("paused", FieldValue::of(isPaused()));
  float v = volume_;
  d.field("volume", v);
  if (!sameBits(v, volume_)) setVolume(v);
  d.value("plays", FieldValue::of(plays_));
  describeFields(d);
}

void AudioSource::onAttached() { onActiveChanged(); }

void AudioSource::onActiveChanged() {
  const bool live = isActiveAndEnabled();
  if (live == live_) return;
  live_ = live;
  if (!live) {
    autoPlayDue_ = false;
    stopAll();
    return;
  }
  // The clip and playOnLoad may not be set yet (a builder sets fields after adding): decide later.
  AudioSystem* a = audio();
  if (!a || autoPlayDue_) return;
  autoPlayDue_ = true;
  a->queueAutoPlay(*this);
}

void AudioSource::runAutoPlay() {
  const bool asked = playDue_, onLoad = autoPlayDue_ && playOnLoad;
  // Both flags are copied and cleared first: a source queued twice starts once, and a play() below
  // that has to wait again can set playDue_ without losing it.
  playDue_ = autoPlayDue_ = false;
  if (!isActiveAndEnabled()) return;
  if (asked) {
    if (AudioSystem* a = audio()) startMain(*a);  // counted when it was asked
    // pause() also resets pauseDue_, since playDue_ is already false.
    if (pauseDue_) pause();
  } else if (onLoad) {
    play();
  }
}

void AudioSource::onDetached() {
  stopAll();
  live_ = false;
}

}  // namespace sky
