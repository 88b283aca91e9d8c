/*
 * Checks how the audio service copes with its preset folder and how a source shows its fields to a
 * Describer. The folder tests write presets first and then add the service, since the presets are
 * read, and complaints logged, when it is added. The describer tests use the headless fixture and
 * a probe that can both record a field and overwrite it on the way through.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/audio/audio_fixture.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

/// A sound folder of its own, removed afterwards.
class PresetFolder : public ::testing::Test {
 protected:
  PresetFolder() {
    // Named after the running test, so two tests of this fixture do not share a folder even when
    // run side by side.
    dir = fs::temp_directory_path() /
          ("skyhop_audio_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left; a stray preset would upset the exact
    // list of clip names.
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine.log().setEcho(false);
  }
  ~PresetFolder() override { fs::remove_all(dir); }
  void write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
  // Call it after the files are written, since a preset added later would not be seen by the load.
  // The false selects the recording backend, so no sound device is needed.
  AudioSystem& start() {
    return engine.addSystem(std::make_unique<AudioSystem>(engine.log(), AudioConfig{dir.string(), false}));
  }

  fs::path dir;
  Engine engine;
};

TEST_F(PresetFolder, ABrokenPresetWarnsOnceWithItsLineAndIsSilent) {
  write("good.sfx", "wave square\nfreq 400 800\nduration 0.1\n");
  write("broken.sfx", "wave square\nloudness 3\n");
  write("notes.txt", "not a preset");
  AudioSystem& audio = start();
  EXPECT_EQ(logLinesWith(engine.log(), "broken.sfx"), 1);
  EXPECT_EQ(logLinesWith(engine.log(), "line 2"), 1);
  // A negative id marks a clip that cannot be played. The broken preset gets one and is also left
  // out of clipNames, while notes.txt is passed over for its extension.
  EXPECT_LT(audio.clip("broken").id, 0);
  EXPECT_EQ(audio.clipNames(), std::vector<std::string>{"good"});

  GameObject& o = engine.world().create("Speaker");
  auto& s = o.add<AudioSource>();
  s.clip = "broken";
  s.play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(logLinesWith(engine.log(), "broken"), 1);  // no second warning when it is asked for
}

TEST_F(PresetFolder, AnOversizedPresetIsNotRead) {
  // 1 << 20 is 1,048,576 characters. A file of that size is refused with one log line, and its
  // name then behaves like that of any missing clip.
  write("huge.sfx", std::string(1 << 20, '#'));
  AudioSystem& audio = start();
  EXPECT_EQ(logLinesWith(engine.log(), "huge.sfx"), 1);
  EXPECT_LT(audio.clip("huge").id, 0);
}

TEST(AudioConfig, AMissingFolderWarnsOnceAndEverythingIsSilent) {
  Engine engine;
  engine.log().setEcho(false);
  auto& audio = engine.addSystem(
      std::make_unique<AudioSystem>(engine.log(), AudioConfig{"/nonexistent/sounds", false}));
  EXPECT_EQ(logLinesWith(engine.log(), "no sound presets"), 1);
  GameObject& o = engine.world().create("Speaker");
  auto& s = o.add<AudioSource>();
  s.playOneShot("jump");
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio.recorder()->voicesInFlight(), 0);
}

/// Reads the fields of a component by name, and writes the ones given.
class FieldProbe : public Describer {
 public:
  std::map<std::string, FieldValue> seen;
  std::map<std::string, float> floatWrites;
  std::map<std::string, bool> boolWrites;

  void field(const char* n, bool& v) override {
    // The new value is put into the reference before it is recorded, so seen holds what the
    // component is left with, not what it had.
    if (auto it = boolWrites.find(n); it != boolWrites.end()) v = it->second;
    seen[n] = FieldValue::of(v);
  }
  void field(const char* n, int& v) override { seen[n] = FieldValue::of(v); }
  void field(const char* n, float& v) override {
    if (auto it = floatWrites.find(n); it != floatWrites.end()) v = it->second;
    seen[n] = FieldValue::of(v);
  }
  void field(const char* n, std::string& v) override { seen[n] = FieldValue::of(v); }
  void field(const char* n, Vec3& v) override { seen[n] = FieldValue::of(v); }
  void value(const char* n, const FieldValue& v) override { seen[n] = v; }
};

TEST_F(HeadlessAudio, DescribesWhatTheDriverShows) {
  source->play();
  source->pause();
  FieldProbe probe;
  source->describe(probe);
  EXPECT_TRUE(probe.seen.at("enabled").b);
  EXPECT_FALSE(probe.seen.at("playing").b);
  EXPECT_TRUE(probe.seen.at("paused").b);
  EXPECT_FLOAT_EQ(probe.seen.at("volume").f, 1.0f);
  // Pausing does not take back the count: one play was asked for, although nothing is playing now.
  EXPECT_EQ(probe.seen.at("plays").i, 1);
  EXPECT_EQ(probe.seen.at("clip").text, "jump");
}

TEST_F(HeadlessAudio, FieldsWrittenThroughTheDescriberTakeEffect) {
  source->play();
  FieldProbe write;
  write.floatWrites["volume"] = 0.2f;
  source->describe(write);
  EXPECT_FLOAT_EQ(source->volume(), 0.2f);
  // Storing the number would not be enough: the Volume event shows that the change also reached
  // the sound already in flight.
  EXPECT_EQ(last().kind, AudioEvent::Kind::Volume);

  // A fresh probe, so the volume is not written a second time and the stop comes from the enabled
  // field alone.
  FieldProbe off;
  off.boolWrites["enabled"] = false;
  source->describe(off);
  EXPECT_FALSE(source->enabled());
  EXPECT_FALSE(source->isPlaying());
}

}  // namespace
}  // namespace sky::test
