/*
 * Renders presets with synthesize and measures the samples: length, peak, loudness and how often
 * the signal changes sign. The first group of tests reads the .sfx files in the sound folder, and
 * the second uses presets written inline or filled in by hand. Most of them pass text through
 * mustParse to synthesize and then hand the samples to peakOf, crossingRate or activeRmsDb.
 * Results are compared with bounds rather than stored samples, so a retuned sound passes while it
 * keeps within them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "engine/audio/synth.h"

namespace sky {
namespace {

// The tests divide this by 2, 4, 10 and 20, and all four come out whole, so exact sample counts
// can be expected.
constexpr int kRate = 44100;
// Works out to 23197 after truncation.
const int kPeakLimit = static_cast<int>(32767 * 0.70795f);  // -3 dBFS

// The environment variable is read at run time and wins over the path compiled in. The two roots
// differ: the build folder contains assets, while SKY_ASSET_DIR is the asset folder itself.
std::filesystem::path soundDir() {
  if (const char* build = std::getenv("SKYHOP_BUILD_DIR"))
    return std::filesystem::path(build) / "assets/sounds";
  return std::filesystem::path(SKY_ASSET_DIR) / "sounds";
}

// A file that cannot be opened gives an empty string, which the parser refuses, so a missing
// preset shows up as a parse failure in mustParse.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

SoundPreset mustParse(std::string_view text) {
  SoundPreset p;
  std::string error;
  // ASSERT_TRUE needs a function returning void, so a bad text marks the test as failed but the
  // caller still carries on with the preset it gets.
  EXPECT_TRUE(parseSoundPreset(text, p, error)) << error;
  return p;
}

// Looks at samples from `from` up to but not including `to`, cut to the vector's length, so the
// defaults cover everything. An empty range gives 0.
int peakOf(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

// Sign changes per sample: a higher pitch crosses zero more often.
double crossingRate(const std::vector<int16_t>& s, size_t from, size_t to) {
  int crossings = 0;
  // Zero counts as positive. Unlike peakOf, nothing here cuts `to` to the vector's length, so
  // callers must stay within it and pass a range that is not empty.
  for (size_t i = from + 1; i < to; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
  return static_cast<double>(crossings) / static_cast<double>(to - from);
}

// Names are listed by hand because the next test walks whatever the folder holds and would not
// notice a missing file.
TEST(ShippedSounds, EveryPresetTheGameUsesIsThere) {
  for (const char* name : {"jump",           "spring",         "coin",           "stomp",
                           "death",          "click",          "fire",           "buy",
                           "refuse",         "pause_open",     "chime_start",    "powerup_hat",
                           "powerup_rocket", "powerup_shield", "powerup_ending", "fanfare_best",
                           "laser_1",        "laser_2",        "laser_3",        "laser_4",
                           "music",          "music_menu"}) {
    EXPECT_TRUE(std::filesystem::exists(soundDir() / (std::string(name) + ".sfx"))) << name;
  }
}

TEST(ShippedSounds, ParseAndStayWithinLoudnessAndLength) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(soundDir())) {
    if (entry.path().extension() != ".sfx") continue;
    ++count;
    std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    SoundPreset preset;
    std::string error;
    ASSERT_TRUE(parseSoundPreset(readFile(entry.path()), preset, error)) << error;
    std::vector<int16_t> s = synthesize(preset, kRate);
    ASSERT_FALSE(s.empty());
    EXPECT_LE(peakOf(s), kPeakLimit);
    EXPECT_GT(peakOf(s), 32767 / 20) << "too quiet to hear";
    // A looping piece need not be quiet at its ends, so it skips the fade checks and has only to
    // last more than a second.
    if (preset.loops()) {
      EXPECT_GT(s.size(), static_cast<size_t>(kRate));
      continue;  // a loop runs on into its start instead (the loop tests)
    }
    // Music that does not loop is a short tune played once, and it gets three seconds where an
    // effect gets one.
    if (preset.isMusic()) {
      EXPECT_LE(s.size(), static_cast<size_t>(3 * kRate)) << "a sting is short";
    } else {
      EXPECT_LE(s.size(), static_cast<size_t>(kRate)) << "effects last at most a second";
    }
    // Fades at both ends, so starting or cutting a sound never clicks.
    EXPECT_LT(std::abs(s.front()), 200);
    EXPECT_LT(std::abs(s.back()), 200);
  }
  // Without this, a folder holding no presets would pass with nothing checked.
  EXPECT_GT(count, 0) << "no presets in " << soundDir();
}

TEST(ShippedSounds, MusicIsQuieterThanTheEffects) {
  auto rms = [](const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += static_cast<double>(v) * v;
    // Averages over the whole sound, silence included. An empty render would give NaN, which fails
    // the comparison below instead of slipping through.
    return std::sqrt(sum / static_cast<double>(s.size()));
  };
  auto render = [](const char* name) {
    return synthesize(mustParse(readFile(soundDir() / (std::string(name) + ".sfx"))), kRate);
  };
  EXPECT_LT(rms(render("music")), rms(render("jump")));
}

TEST(ShippedSounds, JumpRisesAndDeathFalls) {
  struct Case {
    const char* name;
    bool rises;
  };
  for (Case c : {Case{"jump", true}, Case{"spring", true}, Case{"death", false}, Case{"laser_1", false}}) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> s =
        synthesize(mustParse(readFile(soundDir() / (std::string(c.name) + ".sfx"))), kRate);
    ASSERT_GT(s.size(), 400u);
    // Compares the first quarter with the last and asks for a 1.3 times change, so a small wobble
    // in pitch does not count. The length check above leaves at least 100 samples in each quarter.
    size_t q = s.size() / 4;
    double first = crossingRate(s, 0, q);
    double last = crossingRate(s, 3 * q, s.size());
    if (c.rises) {
      EXPECT_GT(last, first * 1.3);
    } else {
      EXPECT_LT(last, first / 1.3);
    }
  }
}

TEST(Synthesize, PitchMatchesTheFrequency) {
  // 441 Hz for half a second: two crossings per period.
  std::vector<int16_t> s =
      synthesize(mustParse("wave square\nfreq 441\nduration 0.5\ndecay 1\nsustain 1\n"), kRate);
  ASSERT_EQ(s.size(), static_cast<size_t>(kRate / 2));
  // Multiplying by the rate turns crossings per sample into crossings per second, 882 here. Over
  // half a second one crossing counts as 2, so the tolerance is five crossings.
  EXPECT_NEAR(crossingRate(s, 0, s.size()) * kRate, 2 * 441.0, 10.0);
}

TEST(Synthesize, ArpeggioStepsUpThroughItsNotes) {
  // Octave steps every 0.1 s: each tenth of a second doubles the crossing rate.
  std::vector<int16_t> s = synthesize(
      mustParse("wave square\nfreq 200\narp 0 12 24\narp_step 0.1\nduration 0.3\nsustain 1\n"), kRate);
  // The tones are 200, 400 and 800 Hz. Each window skips the first quarter of its tenth, where the
  // pitch has just changed, and the last also stops early to avoid the end of the sound. Rates are
  // per sample, so windows of unequal length still compare.
  size_t tenth = kRate / 10;
  double low = crossingRate(s, tenth / 4, tenth);
  double mid = crossingRate(s, tenth + tenth / 4, 2 * tenth);
  double high = crossingRate(s, 2 * tenth + tenth / 4, 3 * tenth - tenth / 4);
  EXPECT_NEAR(mid / low, 2.0, 0.15);
  EXPECT_NEAR(high / mid, 2.0, 0.15);
}

TEST(Synthesize, LoudPresetIsLimitedNotClipped) {
  // A sharp hit over a quiet hum: brought to the class's loudness, the hit would pass the limit.
  std::vector<int16_t> s =
      synthesize(mustParse("wave square\nfreq 200\nduration 1\nattack 0\ndecay 0.02\nsustain 0.12\n"), kRate);
  EXPECT_LE(peakOf(s), kPeakLimit);
  // A peak just under the limit together with a level over 2 dB below the class shows that the
  // limit, not the loudness target, decided the gain.
  EXPECT_GT(peakOf(s), kPeakLimit * 9 / 10);
  EXPECT_LT(activeRmsDb(s.data(), s.size(), kRate), classLoudnessDb(SoundClass::Effect) - 2.0f)
      << "turned down below its class rather than clipped";
}

TEST(Synthesize, EveryClassRendersToItsLoudness) {
  // The same tone, whatever its volume, comes out at its class's level.
  for (const char* c : {"effect", "interface", "music"}) {
    // A fivefold difference in volume must vanish from the result, since each render is brought to
    // its class's level.
    for (const char* volume : {"0.2", "1"}) {
      SCOPED_TRACE(std::string(c) + " at " + volume);
      std::vector<int16_t> s = synthesize(mustParse(std::string("class ") + c + "\nvolume " + volume +
                                                    "\nwave triangle\nfreq 440\nduration 0.5\nsustain 1\n"),
                                          kRate);
      // Parsed only to learn which class the word stands for, so the expected level comes from the
      // parser.
      SoundPreset p = mustParse(std::string("class ") + c + "\nfreq 440\n");
      EXPECT_NEAR(activeRmsDb(s.data(), s.size(), kRate), classLoudnessDb(p.loudnessClass()), 0.5);
    }
  }
}

TEST(Synthesize, MusicRestIsSilentAndHoldKeepsSounding) {
  // 120 bpm, half-beat steps: 0.25 s a step.
  std::vector<int16_t> held = synthesize(mustParse("track a\nsustain 1\nnotes A4 - - .\n"), kRate);
  // Neither tempo nor step is given, so this length also checks their defaults: four steps of 0.25
  // s.
  ASSERT_EQ(held.size(), static_cast<size_t>(kRate));
  size_t step = kRate / 4;
  // Looks at the second hold, the third step, and stops 50 ms early so that the note's fade-out is
  // not measured.
  EXPECT_GT(peakOf(held, 2 * step, 3 * step - kRate / 20), peakOf(held) / 2) << "the held note stopped";
  // Must be exactly 0 from ten samples into the rest, so the note has to finish fading by then.
  EXPECT_EQ(peakOf(held, 3 * step + 10), 0) << "the rest is not silent";
}

TEST(Synthesize, IsRepeatableAndSeedChangesNoise) {
  const char* noise = "wave noise\nfreq 3000\nduration 0.2\nseed 4\n";
  SoundPreset p = mustParse(noise);
  // Rendering twice from one preset must match sample for sample, so noise may depend only on the
  // preset and its seed.
  EXPECT_EQ(synthesize(p, kRate), synthesize(p, kRate));
  SoundPreset other = p;
  other.seed = 5;
  EXPECT_NE(synthesize(p, kRate), synthesize(other, kRate));
}

TEST(Synthesize, LengthFollowsTheSampleRate) {
  SoundPreset p = mustParse("freq 500\nduration 0.5\n");
  EXPECT_EQ(synthesize(p, 22050).size(), 11025u);
  EXPECT_EQ(synthesize(p, 44100).size(), 22050u);
}

// A rate of zero, below zero, far too low or far too high gives an empty result, which callers can
// test for.
TEST(Synthesize, UnusableSampleRateGivesNothing) {
  SoundPreset p = mustParse("freq 500\n");
  for (int rate : {0, -44100, 100, 10'000'000}) EXPECT_TRUE(synthesize(p, rate).empty()) << rate;
}

TEST(Synthesize, HandBuiltPresetWithWildValuesStaysSafe) {
  // Presets filled in by code rather than parsed: the renderer applies the parser's limits itself.
  SoundPreset effect;
  effect.duration = 50.0f;
  // NaN needs handling of its own: it compares false with everything, so std::clamp would hand it
  // straight back.
  effect.startHz = std::numeric_limits<float>::quiet_NaN();
  effect.endHz = 0.0f;
  effect.tone.volume = 100.0f;
  effect.tone.attack = -1.0f;
  effect.arpStep = std::numeric_limits<float>::infinity();
  std::vector<int16_t> s = synthesize(effect, kRate);
  EXPECT_LE(s.size(), static_cast<size_t>(kRate));
  EXPECT_LE(peakOf(s), kPeakLimit);

  SoundPreset music;
  // A step lasts stepBeats * 60 / tempo seconds, so a zero tempo used as it stands would divide by
  // zero.
  music.tempo = 0.0f;
  music.stepBeats = std::numeric_limits<float>::quiet_NaN();
  // Notes -7 and 500 lie outside 0 to 127, and a single velocity, itself above full, serves four
  // steps. The renderer cannot assume the two lists match in length.
  music.tracks.push_back(MusicTrack{"odd", ToneShape{}, {60, kNoteHold, -7, 500}, {2.0f}});
  s = synthesize(music, kRate);
  // Wild values are brought into range, not refused, so there must still be samples.
  EXPECT_FALSE(s.empty());
  EXPECT_LE(s.size(), static_cast<size_t>(kMaxMusicSeconds * kRate));
  EXPECT_LE(peakOf(s), kPeakLimit);
}

}  // namespace
}  // namespace sky
