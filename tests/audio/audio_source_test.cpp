/*
 * Checks how an audio source turns play, pause, stop and volume calls into requests to its
 * backend, and what it then reports about itself. Most tests use the headless fixture, whose null
 * backend records the requests as events and keeps the sounds in flight; time passes for them only
 * when the test runs a frame. Two counts are kept apart throughout: plays() on the source counts
 * what was asked, while Play events count what reached the backend. The last two tests go without
 * the fixture, one using the null backend directly and one a source in an engine with no audio
 * system.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

#include "tests/audio/audio_fixture.h"

namespace sky::test {
namespace {

using Kind = AudioEvent::Kind;

TEST_F(HeadlessAudio, SaysOnceThatItIsSilent) {
  EXPECT_TRUE(audio->silent());
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(logLinesWith(engine.log(), "sound"), 1);
  EXPECT_EQ(logLinesWith(engine.log(), "silent"), 1);
}

// A clip that could not be made would have a negative id.
TEST_F(HeadlessAudio, EveryShippedPresetBecomesAClip) {
  for (const char* name :
       {"jump", "spring", "coin", "stomp", "death", "powerup_hat", "click", "music", "music_menu"})
    EXPECT_GE(audio->clip(name).id, 0) << name;
  EXPECT_TRUE(audio->clip("music").music);
  EXPECT_FALSE(audio->clip("jump").music);
  EXPECT_FALSE(audio->clip("death").music) << "a sting written as music plays once";
  EXPECT_EQ(logLinesWith(engine.log(), "warning"), 0);
}

// Each request shows up as the newest event at once, with no frame in between. Pausing and
// resuming do not add to plays(), which is still 1 at the end.
TEST_F(HeadlessAudio, RecordsPlayPauseResumeAndVolume) {
  source->setVolume(0.5f);
  source->play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(last().kind, Kind::Play);
  EXPECT_EQ(last().clip, "jump");
  EXPECT_FLOAT_EQ(last().volume, 0.5f);

  source->pause();
  EXPECT_EQ(last().kind, Kind::Pause);
  EXPECT_TRUE(source->isPaused());
  EXPECT_FALSE(source->isPlaying());

  source->unPause();
  EXPECT_EQ(last().kind, Kind::Resume);
  EXPECT_FALSE(source->isPaused());
  EXPECT_TRUE(source->isPlaying());

  source->setVolume(0.25f);  // applies to the sound in flight, not only the next one
  EXPECT_EQ(last().kind, Kind::Volume);
  EXPECT_FLOAT_EQ(last().volume, 0.25f);
  EXPECT_EQ(source->plays(), 1);
}

struct VolumeCase {
  float given;
  float applied;
};

// GoogleTest finds this by the argument's type and uses it to show the parameter of a failing
// case; without it the raw bytes would be printed.
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.given << " -> " << c.applied; }

class VolumeIsClampedWhenApplied : public HeadlessAudio, public ::testing::WithParamInterface<VolumeCase> {};

// The source keeps the number it was given, even out of range, while the backend gets it limited
// to 0 to 1. Given 1.7, volume() returns 1.7 and the sound plays at 1.0.
TEST_P(VolumeIsClampedWhenApplied, AndStoredAsGiven) {
  const VolumeCase c = GetParam();
  source->play();
  // The handle is built while the Play event is still the newest; setVolume adds an event of its
  // own. The 0 fits because this is the first sound started.
  const Voice voice{0, last().voice};
  source->setVolume(c.given);
  const float stored = source->volume();
  // NaN is not equal to itself, so an equality check would fail even when it was stored correctly.
  if (std::isnan(c.given))
    EXPECT_TRUE(std::isnan(stored));
  else
    EXPECT_EQ(stored, c.given);
  EXPECT_FLOAT_EQ(recorder->volumeOf(voice), c.applied);
}

// NaN becomes silence rather than full volume, while infinity is limited to 1 like other large
// values.
INSTANTIATE_TEST_SUITE_P(Volumes, VolumeIsClampedWhenApplied,
                         ::testing::Values(VolumeCase{0.3f, 0.3f}, VolumeCase{1.7f, 1.0f},
                                           VolumeCase{-2.0f, 0.0f},
                                           VolumeCase{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                           VolumeCase{std::numeric_limits<float>::infinity(), 1.0f}));

// Each way of switching a source off: it plays nothing and its requests do not count.
struct OffCase {
  const char* what;
  // Gets both the object and the source, since each way acts on one or the other.
  std::function<void(GameObject&, AudioSource&)> switchOff;
};

void PrintTo(const OffCase& c, std::ostream* os) { *os << c.what; }

class SwitchedOffSource : public HeadlessAudio, public ::testing::WithParamInterface<OffCase> {};

// Switched off first, then asked: the requests are dropped before they are counted. A missing clip
// differs, as its requests do count.
TEST_P(SwitchedOffSource, IsSilentAndUncounted) {
  GetParam().switchOff(*object, *source);
  source->play();
  source->playOneShot("coin");
  EXPECT_EQ(source->plays(), 0);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(count(Kind::Play), 0);
}

// Switching off has to end the source's own clip and its one-shots alike, hence two voices before
// and two Stop events after.
TEST_P(SwitchedOffSource, StopsWhatItWasPlaying) {
  source->clip = "music";
  source->play();
  source->playOneShot("coin");
  ASSERT_EQ(recorder->voicesInFlight(), 2);
  GetParam().switchOff(*object, *source);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(recorder->voicesInFlight(), 0);
  EXPECT_EQ(count(Kind::Stop), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SwitchedOffSource,
    ::testing::Values(OffCase{"disabled source", [](GameObject&, AudioSource& s) { s.setEnabled(false); }},
                      OffCase{"inactive object", [](GameObject& o, AudioSource&) { o.setActive(false); }},
                      OffCase{"inactive parent", [](GameObject& o, AudioSource&) {
                                GameObject& parent = o.world().create("Parent");
                                // The object itself stays active; only its parent is switched off,
                                // so the source has to heed the parent's state as well as its own
                                // object's.
                                o.setParent(&parent);
                                parent.setActive(false);
                              }}));

// The request made while disabled is lost, not kept for later: only the second play counts.
TEST_F(HeadlessAudio, EnabledAgainItPlaysAgain) {
  source->setEnabled(false);
  source->play();
  source->setEnabled(true);
  source->play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->plays(), 1);
}

TEST_F(HeadlessAudio, OneShotsOverlap) {
  source->playOneShot("coin");
  source->playOneShot("coin");
  EXPECT_EQ(recorder->voicesInFlight(), 2);
  EXPECT_EQ(count(Kind::Play), 2);
  EXPECT_EQ(count(Kind::Stop), 0);
  EXPECT_EQ(source->plays(), 2);
}

// The three Play events are the coin and the clip twice. Only the clip's first voice is stopped,
// which leaves 3 - 1 = 2 in flight.
TEST_F(HeadlessAudio, PlayRestartsItsOwnClipButLeavesOneShots) {
  source->playOneShot("coin");
  source->play();
  source->play();
  EXPECT_EQ(count(Kind::Play), 3);
  EXPECT_EQ(count(Kind::Stop), 1);  // the first play, cut by the second
  EXPECT_EQ(recorder->voicesInFlight(), 2);
}

TEST_F(HeadlessAudio, PauseHoldsOneShotsToo) {
  source->play();
  source->playOneShot("coin");
  source->pause();
  EXPECT_EQ(count(Kind::Pause), 2);
  // Without the hold, five seconds would be time for the effects to end, and unPause would have
  // nothing to resume.
  engine.frame(5.0);  // held sounds do not run out
  EXPECT_TRUE(source->isPaused());
  source->unPause();
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(HeadlessAudio, AnEffectRunsOutOnTheRealClock) {
  const float seconds = audio->clip("jump").seconds;
  // Guards the two half steps below, which would prove nothing with a clip of no length.
  ASSERT_GT(seconds, 0.05f);
  engine.setTimeScale(0);  // sound goes by real time, not game time
  source->play();
  engine.frame(seconds * 0.5);
  EXPECT_TRUE(source->isPlaying());
  // Together the two frames make 0.5 + 0.6 = 1.1 clip lengths, a little past the end so that
  // rounding does not matter.
  engine.frame(seconds * 0.6);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(recorder->voicesInFlight(), 0);
}

TEST_F(HeadlessAudio, MusicLoopsEvenWithoutTheLoopFlag) {
  source->clip = "music";
  source->loop = false;
  source->play();
  // The backend is told to loop although the source's own flag is off, because the clip is music.
  EXPECT_TRUE(last().loop);
  for (int i = 0; i < 40; ++i) engine.frame(1.0);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(HeadlessAudio, PlayOnLoadStartsAfterTheBuilderSetTheClip) {
  engine.scenes().add(0, "test", [](Engine& e) {
    GameObject& o = e.world().create("Music");
    auto& s = o.add<AudioSource>();  // added before its fields are set, as builders do
    s.clip = "music";
    s.playOnLoad = true;
  });
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  AudioSource* music = engine.world().find("Music")->get<AudioSource>();
  // No frame has run since the load, so loading the scene must itself start the sound, once the
  // builder is done.
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(music->plays(), 1);
  EXPECT_EQ(last().clip, "music");
}

// The settings pause the music in on start: the music must already be playing then.
class PausesOnStart : public Behaviour {
  SKY_COMPONENT(PausesOnStart)
 public:
  void onStart() override { gameObject().get<AudioSource>()->pause(); }
};

// Depends on the order of a scene start: the play on load comes first, then onStart. The other way
// round, the pause would find nothing to hold and the music would play on. The count of 1 shows
// that the play did happen before it was held.
TEST_F(HeadlessAudio, APauseInOnStartHoldsThePlayOnLoadMusic) {
  engine.scenes().add(0, "test", [](Engine& e) {
    GameObject& o = e.world().create("Music");
    auto& s = o.add<AudioSource>();
    s.clip = "music";
    s.playOnLoad = true;
    o.add<PausesOnStart>();
  });
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  engine.frame(1.0 / 60);
  AudioSource* music = engine.world().find("Music")->get<AudioSource>();
  EXPECT_TRUE(music->isPaused());
  EXPECT_EQ(music->plays(), 1);
}

TEST_F(HeadlessAudio, PlayOnLoadAgainWhenReactivated) {
  source->playOnLoad = true;
  // The start asked for by playOnLoad is made with a frame, not when the flag is set.
  engine.frame(0.01);
  EXPECT_EQ(source->plays(), 1);
  object->setActive(false);
  object->setActive(true);
  object->setActive(false);
  object->setActive(true);  // toggled twice in one frame: still one start
  engine.frame(0.01);
  EXPECT_EQ(source->plays(), 2);
}

// The warning comes once per missing name, not per request, and covers one-shots too. All three
// requests count in plays(), though none reaches the backend.
TEST_F(HeadlessAudio, AMissingClipWarnsOnceAndIsSilent) {
  source->clip = "no_such_sound";
  source->play();
  source->play();
  source->playOneShot("no_such_sound");
  EXPECT_EQ(logLinesWith(engine.log(), "no_such_sound"), 1);
  EXPECT_EQ(source->plays(), 3);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(count(Kind::Play), 0);
}

TEST_F(HeadlessAudio, DestroyingTheObjectStopsItsSounds) {
  source->clip = "music";
  source->play();
  engine.destroy(object->ref());
  // The voices are checked after a frame has run, which gives the destruction time to take effect.
  engine.frame(0.01);
  EXPECT_EQ(recorder->voicesInFlight(), 0);
}

TEST_F(HeadlessAudio, PlayClipOnUsesTheObjectsSource) {
  playClipOn(*object, "coin");
  EXPECT_EQ(source->plays(), 1);
  EXPECT_TRUE(source->isPlaying());

  source->setEnabled(false);  // the effects setting reaches animator sounds through the source
  playClipOn(*object, "coin");
  // Still the one Play from before: a disabled source silences the call, which must not fall back
  // to the shared channel.
  EXPECT_EQ(count(Kind::Play), 1);
}

// The fixture's source sits on another object and plays no part here. Two calls give two voices,
// so sounds on the shared channel overlap instead of cutting each other off.
TEST_F(HeadlessAudio, PlayClipOnWithoutASourceUsesTheSharedChannel) {
  GameObject& bare = engine.world().create("Bare");
  playClipOn(bare, "coin");
  playClipOn(bare, "coin");
  EXPECT_EQ(count(Kind::Play), 2);
  EXPECT_EQ(recorder->voicesInFlight(), 2);
}

// The null backend reuses the places of sounds that ended, as a device reuses channels: a handle to
// an ended sound must not reach the one that took its place, however many play at once.
TEST(NullAudio, AHandleToAnEndedSoundLeavesTheNextOneInItsPlaceAlone) {
  NullAudioBackend backend;
  const AudioClip blip{"blip", 0.1f, false, 0}, tune{"tune", 5.0f, false, 1};
  const Voice ended = backend.start(blip, 1.0f, false);
  // Half a second is well past the 0.1 s of the blip, so its place is free for the next sound.
  backend.advance(0.5);
  ASSERT_EQ(backend.state(ended), VoiceState::Gone);
  const Voice next = backend.start(tune, 1.0f, false);
  EXPECT_EQ(next.channel, ended.channel) << "the ended sound's place is taken again";
  // All three calls use the old handle, whose channel number now belongs to the tune. The tune
  // must stay playing and at volume 1.0, so the handle has to be told apart by more than its
  // channel.
  backend.stop(ended);
  backend.pause(ended);
  backend.setVolume(ended, 0.0f);
  EXPECT_EQ(backend.state(next), VoiceState::Playing);
  EXPECT_EQ(backend.volumeOf(next), 1.0f);

  std::vector<Voice> many;
  // Three times the starting number of places, so the backend has to make room for more while the
  // handles already given out stay valid.
  for (size_t i = 0; i < 3 * NullAudioBackend::kFirstSounds; ++i)
    many.push_back(backend.start(tune, 0.5f, true));
  EXPECT_EQ(backend.voicesInFlight(), int(many.size()) + 1);
  for (const Voice& v : many) EXPECT_EQ(backend.state(v), VoiceState::Playing);
  // Ten seconds outlast the 5 s tune. The others use the same clip but were started looping, so
  // only the single one ends.
  backend.advance(10.0);
  EXPECT_EQ(backend.voicesInFlight(), int(many.size())) << "the loops play on; the tune ran out";
}

// With no audio system in the engine, a source still counts its requests and its calls do nothing
// harmful; it just never reports a sound as playing.
TEST(AudioSourceAlone, CountsWithoutAnAudioSystem) {
  Engine engine;
  GameObject& o = engine.world().create("Speaker");
  auto& s = o.add<AudioSource>();
  s.clip = "jump";
  s.play();
  s.pause();
  EXPECT_EQ(s.plays(), 1);
  EXPECT_FALSE(s.isPlaying());
}

}  // namespace
}  // namespace sky::test
