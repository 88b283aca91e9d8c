/*
 * Turns the preset files into a table of named clips, picks a backend and passes play requests on
 * to it. The constructor opens the backend, parses the presets into `toLoad_`, then has
 * `startLoading` synthesise them, on a worker for a real device and inline otherwise. The two
 * sides meet at `loading_`: `clip`, `clipNames` and `backend` block on it through `ready`, while
 * `beginFrame` and `sceneLoaded` only poll `preparing`, so frames keep running and queued plays
 * wait.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer_audio.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace sky {

namespace {
constexpr std::uintmax_t kMaxPresetBytes = 256 * 1024;  // as much as the preset parser reads

bool readSmallFile(const std::filesystem::path& path, std::string& out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // The size is tested before anything is read, so an oversized file never reaches memory; exactly
  // 262144 bytes still passes.
  if (ec || size > kMaxPresetBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}
}  // namespace

AudioSystem::AudioSystem(Log& log, AudioConfig config) : log_(log), config_(std::move(config)) {
  openBackend(config_.useDevice);
  loadPresets();
  startLoading();
}

// The worker uses a raw pointer to the backend, so it has to finish before the members are
// destroyed.
AudioSystem::~AudioSystem() { ready(); }

void AudioSystem::startLoading() {
  // The closure owns the clip list and does not capture `this`, so the worker cannot race with
  // `clips_`; failures come back as names through the future.
  auto work = [backend = backend_.get(), clips = std::move(toLoad_), before = config_.beforeMaking] {
    if (before) before();
    std::vector<std::string> failed;
    for (auto& [clip, preset] : clips)
      if (!backend->load(clip, preset)) failed.push_back(clip.name);
    return failed;
  };
  toLoad_.clear();
  // Synthesis takes a few tens of milliseconds: on a device it overlaps the window's start-up.
  if (backend_->real()) {
    try {
      // `async` gets a copy of `work`, so when no thread can be started the inline path below
      // still has the whole list.
      loading_ = std::async(std::launch::async, work);
      return;
    } catch (const std::system_error&) {  // no thread to spare: load here
    }
  }
  // The inline result goes into an already completed future, so `ready` and `preparing` need no
  // second case.
  std::promise<std::vector<std::string>> done;
  done.set_value(work());
  loading_ = done.get_future();
}

void AudioSystem::ready() {
  if (!loading_.valid()) return;
  // `get` leaves the future invalid, so this runs once and later calls return at the top.
  for (const std::string& name : loading_.get()) {
    log_.warning("sound: clip '" + name + "' could not be prepared; it is silent");
    clips_[name].id = -1;
  }
}

bool AudioSystem::preparing() const {
  return loading_.valid() && loading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

AudioBackend& AudioSystem::backend() {
  ready();
  return *backend_;
}

void AudioSystem::openBackend(bool useDevice) {
  if (!useDevice) {
    backend_ = std::make_unique<NullAudioBackend>();
    log_.info("sound: headless run, no sound device (silent)");
    return;
  }
  std::string error;
  std::unique_ptr<MixerBackend> mixer = MixerBackend::open(error);
  if (!mixer) {
    backend_ = std::make_unique<NullAudioBackend>();
    log_.warning("sound: no sound device (" + error + "); the game runs silent");
    return;
  }
  log_.info("sound: " + mixer->driver() + " at " + std::to_string(mixer->rate()) + " Hz");
  backend_ = std::move(mixer);
}

void AudioSystem::loadPresets() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(config_.soundDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".sfx") files.push_back(it->path());
  // An error partway through the folder also lands here and drops the files already found.
  if (ec || config_.soundDir.empty()) {
    log_.warning("sound: no sound presets in '" + config_.soundDir + "'; every clip is silent");
    return;
  }
  std::sort(files.begin(), files.end());  // clip ids do not depend on the folder's order
  for (const fs::path& file : files) {
    std::string text;
    const std::string name = file.stem().string();
    if (!readSmallFile(file, text)) {
      log_.warning("sound: cannot read " + file.filename().string() + "; clip '" + name + "' is silent");
      clips_[name] = {name, 0, false, -1};
      continue;
    }
    addClip(name, text);
  }
}

void AudioSystem::addClip(const std::string& name, const std::string& text) {
  SoundPreset preset;
  std::string error;
  AudioClip clip{name, 0, false, -1};
  if (!parseSoundPreset(text, preset, error)) {
    log_.warning("sound: " + name + ".sfx: " + error + "; the clip is silent");
  } else {
    clip.seconds = presetSeconds(preset);
    clip.music = preset.loops();
    // Only presets that parse take an id, which keeps the ids dense for tables indexed by them: if
    // a and c parse and b does not, they get 0, 1 and -1.
    clip.id = nextClipId_++;
    toLoad_.emplace_back(clip, std::move(preset));
  }
  clips_[name] = std::move(clip);
}

const NullAudioBackend* AudioSystem::recorder() const {
  // The cast relies on `openBackend` creating just two types, of which only the null one is not
  // real; another silent backend would break it.
  return backend_->real() ? nullptr : static_cast<const NullAudioBackend*>(backend_.get());
}

NullAudioBackend* AudioSystem::recorder() {
  return backend_->real() ? nullptr : static_cast<NullAudioBackend*>(backend_.get());
}

const AudioClip& AudioSystem::clip(std::string_view name) {
  ready();
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second;
  log_.warning("sound: no clip '" + std::string(name) + "' (no " + std::string(name) +
               ".sfx preset); it stays silent");
  AudioClip silentClip{std::string(name), 0, false, -1};
  // Storing the silent clip makes the next lookup succeed without a warning. References handed out
  // earlier stay valid, since a rehash does not move the map's elements.
  return clips_.emplace(std::string(name), std::move(silentClip)).first->second;
}

std::vector<std::string> AudioSystem::clipNames() {
  ready();
  std::vector<std::string> names;
  for (auto& [name, c] : clips_)
    if (c.id >= 0) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

void AudioSystem::playEffect(std::string_view name, float volume) {
  const AudioClip& c = clip(name);
  // `clamp` would let NaN through, so it is turned into silence first.
  backend().start(c, std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f), c.music);
}

void AudioSystem::setSuspended(bool on) {
  suspended_ = on;
  // Only the latest request is kept: on and then off during preparation reaches the backend as one
  // `suspend(false)`.
  suspendDue_ = preparing();  // nothing plays yet: told to the backend once the clips are made
  if (!suspendDue_) backend().suspend(on);
}

void AudioSystem::queueAutoPlay(AudioSource& source) { autoPlay_.push_back(Ref<AudioSource>(source)); }

void AudioSystem::runAutoPlays() {
  std::vector<Ref<AudioSource>> due;
  // Swapped out first, so a source queued while these run joins the next pass instead of growing
  // the list being walked.
  due.swap(autoPlay_);
  for (auto& ref : due)
    if (AudioSource* s = ref.get()) s->runAutoPlay();
}

void AudioSystem::beginFrame(Engine& engine) {
  if (preparing()) return;  // nothing plays yet; the plays asked wait in the queue
  // The suspension goes out before the queued plays run, so sounds started below already begin
  // held.
  if (suspendDue_) backend().suspend(suspended_);
  suspendDue_ = false;
  backend().advance(engine.time().realTime);
  runAutoPlays();
}

void AudioSystem::sceneLoaded(Engine&) {
  if (!preparing()) runAutoPlays();
}

void playClipOn(GameObject& object, const std::string& clip) {
  if (AudioSource* source = object.get<AudioSource>()) {
    source->playOneShot(clip);
    return;
  }
  if (AudioSystem* audio = object.engine().system<AudioSystem>()) audio->playEffect(clip);
}

}  // namespace sky
