#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

namespace sky::test {

/// The shipped presets, as the build copied them.
inline std::string soundDir() {
  const char* build = std::getenv("SKYHOP_BUILD_DIR");
  return build ? std::string(build) + "/assets/sounds" : std::string(SKY_ASSET_DIR) + "/sounds";
}

/// Lines of the log that contain `text`.
inline int logLinesWith(Log& log, const std::string& text) {
  int n = 0;
  for (auto& line : log.pending()) n += line.text.find(text) != std::string::npos;
  return n;
}

/// An engine with the audio service on the null backend and one object carrying a source.
class HeadlessAudio : public ::testing::Test {
 protected:
  HeadlessAudio() {
    engine.log().setEcho(false);
    audio = &engine.addSystem(std::make_unique<AudioSystem>(engine.log(), AudioConfig{soundDir(), false}));
    recorder = audio->recorder();
    object = &engine.world().create("Speaker");
    source = &object->add<AudioSource>();
    source->clip = "jump";
  }

  /// How many requests of that kind the null backend saw.
  int count(AudioEvent::Kind kind) const {
    int n = 0;
    for (auto& e : recorder->events()) n += e.kind == kind;
    return n;
  }
  const AudioEvent& last() const { return recorder->events().back(); }

  Engine engine;
  AudioSystem* audio = nullptr;
  NullAudioBackend* recorder = nullptr;
  GameObject* object = nullptr;
  AudioSource* source = nullptr;
};

}  // namespace sky::test
