#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "tests/audio/audio_fixture.h"

namespace sky::test {
namespace {

/// The real backend on SDL's dummy driver (or another named one), with the old setting put back.
class DeviceAudio : public ::testing::Test {
 protected:
  void useDriver(const char* driver) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    hadDriver_ = old != nullptr;
    if (old) oldDriver_ = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
    engine.log().setEcho(false);
  }
  ~DeviceAudio() override {
    if (hadDriver_)
      setenv("SDL_AUDIODRIVER", oldDriver_.c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }
  /// The audio service on a device, its clips made (as they are a few frames after the start).
  AudioSystem& start() {
    AudioSystem& audio = startMaking({});
    audio.backend();
    return audio;
  }
  AudioSystem& startMaking(std::function<void()> beforeMaking) {
    return engine.addSystem(
        std::make_unique<AudioSystem>(engine.log(), AudioConfig{soundDir(), true, std::move(beforeMaking)}));
  }
  AudioSource& speaker(const char* clip) {
    auto& s = engine.world().create(clip).add<AudioSource>();
    s.clip = clip;
    return s;
  }

  Engine engine;

 private:
  bool hadDriver_ = false;
  std::string oldDriver_;
};

TEST_F(DeviceAudio, DummyDriverOpensAndPlays) {
  useDriver("dummy");
  AudioSystem& audio = start();
  ASSERT_FALSE(audio.silent()) << engine.log().pending().back().text;
  EXPECT_EQ(audio.recorder(), nullptr);
  EXPECT_EQ(logLinesWith(engine.log(), "dummy"), 1);

  AudioSource& music = speaker("music");
  music.play();
  EXPECT_TRUE(music.isPlaying());
  music.setVolume(0.3f);
  music.pause();
  EXPECT_TRUE(music.isPaused());
  music.unPause();
  EXPECT_TRUE(music.isPlaying());

  AudioSource& coin = speaker("coin");
  coin.playOneShot("coin");
  coin.playOneShot("coin");
  EXPECT_TRUE(coin.isPlaying());
  for (int i = 0; i < 100; ++i) coin.playOneShot("click");  // past every channel: dropped, no crash
  music.stop();
  EXPECT_FALSE(music.isPlaying());
}

// The clips take tens of milliseconds to make on a device; no frame waits for them. A play asked
// meanwhile starts with the first frame after, a stop asked meanwhile cancels it.
TEST_F(DeviceAudio, APlayAskedWhileTheClipsAreMadeStartsAfterAndNoFrameWaits) {
  useDriver("dummy");
  std::promise<void> go;
  std::shared_future<void> held = go.get_future().share();
  // Held until the test lets it go; a frame that waited for it would be let go after 10 s.
  AudioSystem& audio = startMaking([held] { held.wait_for(std::chrono::seconds(10)); });
  ASSERT_FALSE(audio.silent());
  AudioSource& music = speaker("music");
  AudioSource& chime = speaker("coin");
  music.play();
  music.setVolume(0.5f);
  chime.play();
  chime.stop();
  AudioSource& waiting = speaker("jump");
  waiting.play();
  waiting.pause();
  EXPECT_TRUE(audio.preparing());
  EXPECT_FALSE(music.isPlaying()) << "its samples are still being made";
  engine.frame(1.0 / 60);
  EXPECT_FALSE(music.isPlaying());
  EXPECT_EQ(music.plays(), 1);

  go.set_value();
  audio.backend();  // the clips made
  engine.frame(1.0 / 60);
  EXPECT_TRUE(music.isPlaying()) << "started with the first frame after";
  EXPECT_EQ(music.plays(), 1) << "counted once, when it was asked";
  EXPECT_FALSE(chime.isPlaying()) << "stopped before it could start";
  EXPECT_TRUE(waiting.isPaused()) << "paused before it could start: it starts held";
}

TEST_F(DeviceAudio, AnEffectEndsOnTheDevice) {
  useDriver("dummy");
  ASSERT_FALSE(start().silent());
  AudioSource& jump = speaker("jump");
  jump.play();
  ASSERT_TRUE(jump.isPlaying());
  // The dummy device consumes samples in real time; the clip lasts well under a second.
  for (int waited = 0; jump.isPlaying() && waited < 3000; waited += 10) SDL_Delay(10);
  EXPECT_FALSE(jump.isPlaying());
}

TEST_F(DeviceAudio, SuspendHoldsSoundsAndKeepsTheGamesPauses) {
  useDriver("dummy");
  AudioSystem& audio = start();
  ASSERT_FALSE(audio.silent());
  AudioSource& music = speaker("music");
  AudioSource& paused = speaker("spring");
  music.play();
  // Music is used for both sources because it loops; a short effect could run out during the test
  // and look like a failed resume.
  paused.clip = "music";
  paused.play();
  paused.pause();

  // Two holds are in play from here on: the app's on both sounds and the game's on one. Releasing
  // the game's hold first must not lose the sound, and releasing the app's must then let both be
  // heard.
  audio.setSuspended(true);
  EXPECT_TRUE(music.isPlaying());  // held for the app, not paused by the game
  paused.unPause();                // resumed while in the background: waits for the app
  audio.setSuspended(false);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(paused.isPlaying());
}

// Eight loud effects at once: every channel is turned down together so their peaks stay under full
// scale; once they are stopped the next sound plays at its own volume again.
TEST_F(DeviceAudio, ManySoundsAtOnceAreTurnedDownTogether) {
  useDriver("dummy");
  AudioSystem& audio = start();
  ASSERT_FALSE(audio.silent());
  AudioSource& alone = speaker("jump");
  alone.play();
  std::vector<AudioSource*> loud;
  for (const char* clip : {"stomp", "explosion", "fire", "coin", "powerup_rocket", "fanfare_best", "death"}) {
    loud.push_back(&speaker(clip));
    loud.back()->play();
  }
  int turnedDown = 0;
  for (int c = 0; c < 8; ++c) turnedDown += Mix_Volume(c, -1) < MIX_MAX_VOLUME;
  EXPECT_EQ(turnedDown, 8) << "all eight, the first one too";
  for (AudioSource* s : loud) s->stop();
  alone.stop();
  alone.play();
  int atFull = 0;
  for (int c = 0; c < 8; ++c) atFull += Mix_Volume(c, -1) == MIX_MAX_VOLUME;
  EXPECT_GE(atFull, 1) << "a sound alone plays at its own volume";
}

TEST_F(DeviceAudio, OnlyOneSystemHoldsTheDevice) {
  useDriver("dummy");
  AudioSystem& first = start();
  ASSERT_FALSE(first.silent());
  Engine other;
  other.log().setEcho(false);
  auto& second = other.addSystem(std::make_unique<AudioSystem>(other.log(), AudioConfig{soundDir(), true}));
  // The device goes to whoever opened it first. The second service still works, but silently, and
  // says so in one line.
  EXPECT_TRUE(second.silent());
  EXPECT_EQ(logLinesWith(other.log(), "runs silent"), 1);
}

TEST_F(DeviceAudio, AnImpossibleDriverFallsBackToSilenceWithOneLine) {
  useDriver("nosuchdriver");
  AudioSystem& audio = start();
  EXPECT_TRUE(audio.silent());
  ASSERT_EQ(engine.log().pending().size(), 1u);
  EXPECT_EQ(engine.log().pending()[0].level, LogLevel::Warning);
  EXPECT_NE(engine.log().pending()[0].text.find("no sound device"), std::string::npos);

  AudioSource& jump = speaker("jump");
  jump.play();  // the game goes on, recorded
  EXPECT_TRUE(jump.isPlaying());
  // The fallback is the same recording backend that headless tests use, so the sound counts as in
  // flight although no device plays it.
  EXPECT_EQ(audio.recorder()->voicesInFlight(), 1);
}

TEST_F(DeviceAudio, ReopensAfterTheFirstSystemIsGone) {
  useDriver("dummy");
  {
    // The inner block destroys this engine, and with it the service, before start() runs;
    // otherwise the second service would find the device taken and be silent.
    Engine first;
    first.log().setEcho(false);
    auto& a = first.addSystem(std::make_unique<AudioSystem>(first.log(), AudioConfig{soundDir(), true}));
    ASSERT_FALSE(a.silent());
  }
  EXPECT_FALSE(start().silent());
}

}  // namespace
}  // namespace sky::test
