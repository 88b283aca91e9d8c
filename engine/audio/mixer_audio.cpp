/*
 * Plays synthesised clips on SDL_mixer channels and hands out voices, each a channel paired with a
 * serial number. `load` fills the tables indexed by clip id and has to finish before `start` uses
 * them. Volumes pass through `Headroom`, whose common gain is reapplied when sounds start, stop,
 * change volume or are found finished by `advance`. Pauses made by the game and the app-wide
 * suspension share the mixer's single pause flag per channel, so `suspended_` lists the channels
 * that the suspension alone is holding.
 */
#include "engine/audio/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/synth.h"
#include "engine/audio/wav.h"

namespace sky {

namespace {
bool gOpen = false;  // the mixer is a process-wide device

int mixVolume(float volume) { return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

std::unique_ptr<MixerBackend> MixerBackend::open(std::string& error) {
  if (gOpen) {
    error = "the sound device is already in use by another audio system";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // 1024 frames: about 23 ms of latency at 44.1 kHz, safe against underruns on small machines.
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = Mix_GetError();
    // Balances the successful init above, so a failed open leaves no audio subsystem reference
    // behind.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerBackend> backend(new MixerBackend());
  int rate = 0, channels = 0;
  Uint16 format = 0;
  // The accepted range matches what `synthesize` supports; outside it `rate_` keeps its default
  // and the mixer converts the clips while loading.
  if (Mix_QuerySpec(&rate, &format, &channels) != 0 && rate >= 8000 && rate <= 96000) backend->rate_ = rate;
  backend->channels_ = Mix_AllocateChannels(kFirstChannels);
  // Serial 0 means no voice, as `nextSerial_` starts at 1.
  backend->owner_.assign(size_t(backend->channels_), 0);
  backend->volumes_.assign(size_t(backend->channels_), 0.0f);
  gOpen = true;
  return backend;
}

MixerBackend::~MixerBackend() {
  // Channels stop before their samples are freed, and the chunks are freed while the mixer is
  // still open.
  Mix_HaltChannel(-1);
  for (Mix_Chunk* chunk : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gOpen = false;
}

std::string MixerBackend::driver() const {
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "unknown";
}

bool MixerBackend::load(const AudioClip& clip, const SoundPreset& preset) {
  if (clip.id < 0) return false;
  const std::vector<int16_t> samples = synthesize(preset, rate_);
  if (samples.empty()) return false;
  const std::vector<uint8_t> wav = makeWav(samples, rate_);
  // The stream only points into `wav`, which must live until the load below has copied it; the
  // argument 1 there makes the mixer close the stream.
  SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), int(wav.size()));
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;  // converts to the device format and copies
  if (!chunk) return false;
  if (chunks_.size() <= size_t(clip.id)) chunks_.resize(size_t(clip.id) + 1, nullptr);
  if (peaks_.size() <= size_t(clip.id)) peaks_.resize(size_t(clip.id) + 1, 0.0f);
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
  // A sample of -32768 gives slightly more than 1, which `Headroom` clamps.
  peaks_[size_t(clip.id)] = float(peak) / 32767.0f;
  if (chunks_[size_t(clip.id)]) Mix_FreeChunk(chunks_[size_t(clip.id)]);
  chunks_[size_t(clip.id)] = chunk;
  return true;
}

int MixerBackend::freeChannel() {
  for (int c = 0; c < channels_; ++c)
    if (!Mix_Playing(c)) return c;
  if (channels_ >= kMaxChannels) return -1;
  // Doubles from 32 to 64 to 128 while the current sounds go on; a full table at 128 yields -1.
  channels_ = Mix_AllocateChannels(std::min(channels_ * 2, kMaxChannels));
  owner_.resize(size_t(channels_), 0);
  volumes_.resize(size_t(channels_), 0.0f);
  for (int c = 0; c < channels_; ++c)
    if (!Mix_Playing(c)) return c;
  return -1;
}

Voice MixerBackend::start(const AudioClip& clip, float volume, bool loop) {
  if (clip.id < 0 || size_t(clip.id) >= chunks_.size() || !chunks_[size_t(clip.id)]) return {};
  const int channel = freeChannel();
  if (channel < 0) return {};
  // The channel keeps the volume of its last sound: set ours before it starts.
  headroom_.add(channel, peaks_[size_t(clip.id)], volume);
  volumes_[size_t(channel)] = volume;
  applyHeadroom();
  // Needed besides `applyHeadroom`, which skips channels that are not playing yet and does nothing
  // when the gain is unchanged.
  Mix_Volume(channel, mixVolume(volume * gain_));
  if (Mix_PlayChannel(channel, chunks_[size_t(clip.id)], loop ? -1 : 0) < 0) {
    headroom_.remove(channel);
    return {};
  }
  // Started in the background, the sound is held at once and listed, so `state` reports it as
  // playing and `suspend(false)` releases it.
  if (suspendedNow_) {
    Mix_Pause(channel);
    suspended_.push_back(channel);
  }
  const Voice voice{channel, nextSerial_++};
  owner_[size_t(channel)] = voice.serial;
  return voice;
}

bool MixerBackend::owns(Voice voice) const {
  // The serial tells apart sounds that used the same channel: once channel 3 passes from serial 10
  // to 11, calls with the old voice do nothing.
  return !voice.empty() && voice.channel >= 0 && voice.channel < channels_ &&
         owner_[size_t(voice.channel)] == voice.serial;
}

void MixerBackend::stop(Voice voice) {
  if (!owns(voice)) return;
  Mix_HaltChannel(voice.channel);
  owner_[size_t(voice.channel)] = 0;
  headroom_.remove(voice.channel);
  applyHeadroom();
}

// Every channel at its own volume times the common gain; set again only when the gain moves.
void MixerBackend::applyHeadroom() {
  const float gain = headroom_.gain();
  if (gain == gain_) return;
  gain_ = gain;
  for (int c = 0; c < channels_; ++c)
    if (Mix_Playing(c)) Mix_Volume(c, mixVolume(volumes_[size_t(c)] * gain_));
}

// Sounds that ended give their room back.
void MixerBackend::advance(double) {
  for (int c = 0; c < channels_; ++c)
    if (!Mix_Playing(c)) headroom_.remove(c);
  applyHeadroom();
}

void MixerBackend::pause(Voice voice) {
  if (!owns(voice)) return;
  Mix_Pause(voice.channel);
  // Paused by the game while in the background: it must stay paused when the app comes back.
  suspended_.erase(std::remove(suspended_.begin(), suspended_.end(), voice.channel), suspended_.end());
}

void MixerBackend::resume(Voice voice) {
  if (!owns(voice)) return;
  // While the app is in the background the channel stays held; it resumes with the app.
  if (suspendedNow_) {
    if (std::find(suspended_.begin(), suspended_.end(), voice.channel) == suspended_.end())
      suspended_.push_back(voice.channel);
    return;
  }
  Mix_Resume(voice.channel);
}

void MixerBackend::setVolume(Voice voice, float volume) {
  if (!owns(voice)) return;
  volumes_[size_t(voice.channel)] = volume;
  headroom_.setVolume(voice.channel, volume);
  applyHeadroom();
  // Set directly because `applyHeadroom` leaves the channel alone when the common gain did not
  // move.
  Mix_Volume(voice.channel, mixVolume(volume * gain_));
}

VoiceState MixerBackend::state(Voice voice) const {
  // A finished sound still owns its channel until the next one starts there, hence the second
  // test.
  if (!owns(voice) || !Mix_Playing(voice.channel)) return VoiceState::Gone;
  if (suspendedNow_) {
    const bool held = std::find(suspended_.begin(), suspended_.end(), voice.channel) != suspended_.end();
    if (held) return VoiceState::Playing;  // the game did not pause it
  }
  return Mix_Paused(voice.channel) ? VoiceState::Paused : VoiceState::Playing;
}

void MixerBackend::suspend(bool on) {
  // A repeated `suspend(true)` must stop here: it would clear the list, find every channel already
  // paused and leave nothing to resume.
  if (on == suspendedNow_) return;
  suspendedNow_ = on;
  if (on) {
    suspended_.clear();
    for (int c = 0; c < channels_; ++c)
      if (Mix_Playing(c) && !Mix_Paused(c)) {
        Mix_Pause(c);
        suspended_.push_back(c);
      }
  } else {
    for (int c : suspended_) Mix_Resume(c);
    suspended_.clear();
  }
}

}  // namespace sky
