/*
 * Checks parseSoundPreset on texts written into the tests themselves: what it refuses and in which
 * words, and which SoundPreset fields an accepted text fills. The refusals are a table of
 * BadPreset rows run through a single parameterized test, so covering another one takes just a new
 * row. The accepted texts go from a single effect through tracks and patterns to classes and
 * looping. Nothing is rendered to samples here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/audio/synth.h"

namespace sky {
namespace {

struct BadPreset {
  const char* what;
  // A view rather than a C string because it carries its own length, which lets the "binary" row
  // hold a zero byte. It views string literals, which live as long as the program.
  std::string_view text;
  const char* mentions;  // the error must name the problem
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// BadPreset. Without it a failing row would be printed as raw bytes.
void PrintTo(const BadPreset& c, std::ostream* os) { *os << c.what; }

class RejectsBadPreset : public ::testing::TestWithParam<BadPreset> {};

TEST_P(RejectsBadPreset, WithAReason) {
  const BadPreset& c = GetParam();
  SoundPreset preset;
  std::string error;
  EXPECT_FALSE(parseSoundPreset(c.text, preset, error)) << c.what;
  // The words are matched as a substring, so a row may give just the telling part of the message.
  // An empty string would be found in any error, so each row needs real words.
  EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": got \"" << error << "\"";
}

// Some rows depend on counts. The arpeggio lists 0 to 16, which is 17 values against a limit of
// 16. C11 would be 12 * (11 + 1) = 144 on the scale where C4 is 60. The binary row passes its
// length, 12 characters plus 4 bytes = 16, because a view made from the bare literal would stop at
// the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Presets, RejectsBadPreset,
    ::testing::Values(
        BadPreset{"empty", "", "no settings"},
        BadPreset{"only comments", "# nothing here\n\n   # still nothing\n", "no settings"},
        BadPreset{"unknown key", "wave square\nloudness 3\n", "line 2: unknown setting 'loudness'"},
        BadPreset{"unknown wave", "wave pulse\n", "unknown wave 'pulse'"},
        BadPreset{"missing value", "duration\n", "takes 1 value"},
        BadPreset{"too many values", "freq 100 200 300\n", "takes 1 to 2"},
        BadPreset{"not a number", "duration fast\n", "'fast' is not a number"},
        BadPreset{"trailing junk", "duration 0.2s\n", "'0.2s' is not a number"},
        BadPreset{"nan", "volume nan\n", "'nan' is not a number"},
        BadPreset{"infinity", "freq inf\n", "'inf' is not a number"},
        BadPreset{"notes outside a track", "tempo 120\nnotes C4 D4\n", "before any 'track'"},
        BadPreset{"bad note letter", "track a\nnotes C4 H4\n", "'H4' is not a note"},
        BadPreset{"note without octave", "track a\nnotes C#\n", "'C#' is not a note"},
        BadPreset{"note out of range", "track a\nnotes C11\n", "out of range"},
        BadPreset{"track without notes", "track a\nwave sine\ntrack b\nnotes C4\n", "track 'a' has no notes"},
        BadPreset{"effect key in a track", "track a\nnotes C4\nfreq 300\n", "'freq' is not a track setting"},
        BadPreset{"arpeggio too long", "arp 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n", "takes 1 to 16"},
        BadPreset{"unknown class", "class loud\n", "unknown class 'loud'"},
        BadPreset{"play before any pattern", "track a\nplay verse\n", "no pattern 'verse'"},
        BadPreset{"play outside a track", "pattern p\nnotes C4\nplay p\n", "a pattern holds only notes"},
        BadPreset{"tone setting in a pattern", "pattern p\nwave saw\n", "a pattern holds only notes"},
        BadPreset{"bad repeat", "pattern p\nnotes C4\ntrack a\nplay p*x\n", "'x' is not a number"},
        BadPreset{"bad velocity", "track a\nnotes C4:loud\n", "'loud' is not a number"},
        BadPreset{"play with nothing", "pattern p\nnotes C4\ntrack a\nplay\n", "takes 1 to 64"},
        BadPreset{"binary", std::string_view("wave square\n\x01\x02\0\xff", 16), "not text"}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names and needs them
      // unique: "bad repeat" becomes bad_repeat. Two rows whose names differ just in punctuation
      // would clash.
      std::string name = info.param.what;
      // The cast matters because isalnum is undefined for negative values, which a plain char can
      // hold.
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// The text also mixes in a comment line, CRLF endings, extra spaces and a comment after a value,
// none of which may change what is read.
TEST(SoundPresetParse, ReadsEveryEffectSetting) {
  SoundPreset p;
  std::string error;
  ASSERT_TRUE(
      parseSoundPreset("# comment\r\n wave  triangle \r\nfreq 300 900 # slide up\nduration 0.3\n"
                       "attack 0.01\ndecay 0.2\nsustain 0.5\nvolume 0.7\nduty 0.25\n"
                       "vibrato 6 0.5\nlowpass 4000\narp 0 4 7\narp_step 0.06\nseed 9\n",
                       p, error))
      << error;
  // Wave, envelope, volume, duty, vibrato and lowpass land in the tone, a shape that tracks have
  // as well. Frequencies, duration, arpeggio and seed belong to the preset itself.
  EXPECT_EQ(p.tone.wave, Waveform::Triangle);
  EXPECT_FLOAT_EQ(p.startHz, 300.0f);
  EXPECT_FLOAT_EQ(p.endHz, 900.0f);
  EXPECT_FLOAT_EQ(p.duration, 0.3f);
  EXPECT_FLOAT_EQ(p.tone.attack, 0.01f);
  EXPECT_FLOAT_EQ(p.tone.decay, 0.2f);
  EXPECT_FLOAT_EQ(p.tone.sustain, 0.5f);
  EXPECT_FLOAT_EQ(p.tone.volume, 0.7f);
  EXPECT_FLOAT_EQ(p.tone.duty, 0.25f);
  EXPECT_FLOAT_EQ(p.tone.vibratoHz, 6.0f);
  EXPECT_FLOAT_EQ(p.tone.vibratoSemitones, 0.5f);
  EXPECT_FLOAT_EQ(p.tone.lowpassHz, 4000.0f);
  EXPECT_EQ(p.arpeggio, (std::vector<float>{0, 4, 7}));
  EXPECT_FLOAT_EQ(p.arpStep, 0.06f);
  EXPECT_EQ(p.seed, 9u);
  EXPECT_FALSE(p.isMusic());
}

TEST(SoundPresetParse, OneFrequencyMeansNoSlide) {
  SoundPreset p;
  std::string error;
  ASSERT_TRUE(parseSoundPreset("freq 660\n", p, error)) << error;
  EXPECT_FLOAT_EQ(p.startHz, 660.0f);
  // A single value has to fill both ends. If endHz kept its default, the sound would slide away
  // from 660 Hz.
  EXPECT_FLOAT_EQ(p.endHz, 660.0f);
}

// A finite number outside its range is accepted and pulled to the nearest limit, so -5 Hz becomes
// 20 and a duty of 2 becomes 0.95. This differs from nan and inf, which the table above expects to
// be refused.
TEST(SoundPresetParse, ClampsAbsurdValues) {
  SoundPreset p;
  std::string error;
  ASSERT_TRUE(
      parseSoundPreset("freq 1e9 -5\nduration 1e6\nvolume 40\nattack -3\nduty 2\nsustain -1\n", p, error))
      << error;
  EXPECT_FLOAT_EQ(p.startHz, 16000.0f);
  EXPECT_FLOAT_EQ(p.endHz, 20.0f);
  EXPECT_FLOAT_EQ(p.duration, kMaxEffectSeconds);
  EXPECT_FLOAT_EQ(p.tone.volume, 1.0f);
  EXPECT_FLOAT_EQ(p.tone.attack, 0.0f);
  EXPECT_FLOAT_EQ(p.tone.duty, 0.95f);
  EXPECT_FLOAT_EQ(p.tone.sustain, 0.0f);
}

TEST(SoundPresetParse, MusicTracksTakeTheirOwnToneAndNotes) {
  SoundPreset p;
  std::string error;
  // Settings ahead of the first track belong to the whole piece, and those after a track line to
  // that track. That is why volume appears twice, as 0.3 and 0.8.
  ASSERT_TRUE(
      parseSoundPreset("tempo 100\nstep 0.25\nvolume 0.3\n"
                       "track lead\nwave sine\nvolume 0.8\nnotes C4 C#4 Db4 - . | A4\nnotes B-1 G9\n"
                       "track bass\nnotes A2\n",
                       p, error))
      << error;
  ASSERT_TRUE(p.isMusic());
  ASSERT_EQ(p.tracks.size(), 2u);
  EXPECT_FLOAT_EQ(p.tempo, 100.0f);
  EXPECT_FLOAT_EQ(p.stepBeats, 0.25f);
  EXPECT_FLOAT_EQ(p.tone.volume, 0.3f);  // master
  EXPECT_EQ(p.tracks[0].name, "lead");
  EXPECT_EQ(p.tracks[0].tone.wave, Waveform::Sine);
  EXPECT_FLOAT_EQ(p.tracks[0].tone.volume, 0.8f);
  // A note is 12 * (octave + 1) plus its semitone: A4 is 60 + 9 = 69, B-1 is 0 + 11 and G9 is 120
  // + 7. C#4 and Db4 are the same key, the bar line takes no step, and a second notes line adds to
  // the first.
  EXPECT_EQ(p.tracks[0].notes, (std::vector<int>{60, 61, 61, kNoteHold, kNoteRest, 69, 11, 127}));
  EXPECT_EQ(p.tracks[1].tone.wave, Waveform::Square);  // a track starts from defaults
  // The bass has one step against the lead's eight, so the longest track sets the length below: 8
  // * 0.25 beats at 0.6 s each is 1.2 s.
  EXPECT_EQ(p.tracks[1].notes, (std::vector<int>{45}));
  // 8 steps of a quarter beat at 100 bpm.
  EXPECT_FLOAT_EQ(presetSeconds(p), 8 * 0.25f * 60.0f / 100.0f);
}

// Four beats at 30 bpm last 8 s, so 20 steps make 160 s. The text has no final newline, so the
// last line must be read without one.
TEST(SoundPresetParse, RejectsMusicLongerThanTheLimit) {
  std::string text = "tempo 30\nstep 4\ntrack slow\nnotes";
  for (int i = 0; i < 20; ++i) text += " C4";  // 20 steps of 8 s
  SoundPreset p;
  std::string error;
  EXPECT_FALSE(parseSoundPreset(text, p, error));
  EXPECT_NE(error.find("longer than 120 s"), std::string::npos) << error;
}

TEST(SoundPresetParse, PatternsPlayShiftedAndRepeated) {
  SoundPreset p;
  std::string error;
  ASSERT_TRUE(
      parseSoundPreset("pattern riff\nnotes C4 - E4:50 .\npattern hit\nnotes k s:25 h o\n"
                       "track lead\nplay riff riff+2 riff-12*2\nnotes G4\n"
                       "track drums\nwave drum\nplay hit*2\n",
                       p, error))
      << error;
  ASSERT_EQ(p.tracks.size(), 2u);
  // Four plays of a four-step pattern and one more note make 17 steps. A shift moves pitches but
  // leaves holds and rests alone: +2 turns 60 and 64 into 62 and 66. In riff-12*2 the shift
  // applies to both repeats.
  EXPECT_EQ(p.tracks[0].notes,
            (std::vector<int>{60, kNoteHold, 64, kNoteRest, 62, kNoteHold, 66, kNoteRest, 48, kNoteHold, 52,
                              kNoteRest, 48, kNoteHold, 52, kNoteRest, 67}));
  // Velocities run parallel to notes, one per step, and the indexes below rely on that. A note's
  // suffix is a percentage, so E4:50 gives 0.5, and a note without one plays at 1.
  ASSERT_EQ(p.tracks[0].velocity.size(), p.tracks[0].notes.size());
  EXPECT_FLOAT_EQ(p.tracks[0].velocity[2], 0.5f);
  EXPECT_FLOAT_EQ(p.tracks[0].velocity[6], 0.5f);  // a shift keeps the velocity
  EXPECT_FLOAT_EQ(p.tracks[0].velocity[16], 1.0f);
  EXPECT_EQ(p.tracks[1].tone.wave, Waveform::Drum);
  EXPECT_EQ(p.tracks[1].notes, (std::vector<int>{kDrumKick, kDrumSnare, kDrumHat, kDrumOpenHat, kDrumKick,
                                                 kDrumSnare, kDrumHat, kDrumOpenHat}));
  EXPECT_FLOAT_EQ(p.tracks[1].velocity[1], 0.25f);
  EXPECT_TRUE(p.loops());
}

// With no class line, a preset with tracks is music and one without is an effect. An explicit
// class wins, and looping follows the class: the last case has a track yet plays once.
TEST(SoundPresetParse, ClassDecidesLoudnessAndLooping) {
  struct Case {
    const char* text;
    SoundClass expected;
    bool loops;
  };
  for (Case c :
       {Case{"freq 300\n", SoundClass::Effect, false}, Case{"track a\nnotes C4\n", SoundClass::Music, true},
        Case{"class interface\nfreq 900\n", SoundClass::Interface, false},
        Case{"class effect\ntrack a\nnotes C4\n", SoundClass::Effect, false}}) {
    SCOPED_TRACE(c.text);
    SoundPreset p;
    std::string error;
    ASSERT_TRUE(parseSoundPreset(c.text, p, error)) << error;
    EXPECT_EQ(p.loudnessClass(), c.expected);
    EXPECT_EQ(p.loops(), c.loops);
  }
}

TEST(SoundPresetParse, ReparsingStartsFromDefaults) {
  SoundPreset p;
  std::string error;
  ASSERT_TRUE(parseSoundPreset("track a\nnotes C4\n", p, error));
  // The same object is parsed into twice. If the first text's track survived, this plain effect
  // would still count as music.
  ASSERT_TRUE(parseSoundPreset("freq 500\n", p, error));
  EXPECT_FALSE(p.isMusic());
}

}  // namespace
}  // namespace sky
