// Checks on rendered samples: no folded partials, loops that join, one loudness per class, and eight
// effects at once under full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/headroom.h"
#include "engine/audio/synth.h"

namespace sky {
namespace {

constexpr int kRate = 44100;

std::filesystem::path soundDir() {
  if (const char* build = std::getenv("SKYHOP_BUILD_DIR"))
    return std::filesystem::path(build) / "assets/sounds";
  return std::filesystem::path(SKY_ASSET_DIR) / "sounds";
}

SoundPreset mustParse(std::string_view text) {
  SoundPreset p;
  std::string error;
  EXPECT_TRUE(parseSoundPreset(text, p, error)) << error;
  return p;
}

SoundPreset shipped(const std::string& name) {
  std::ifstream in(soundDir() / (name + ".sfx"), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return mustParse(ss.str());
}

void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1.0;
      for (size_t k = 0; k < len / 2; ++k, wk *= w) {
        const auto u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Level in dBFS of the loudest partial that is not a harmonic of `hz`, with the samples first
// brought to full scale: as strict as a wave rendered at its loudest.
double worstFoldedPartialDb(const std::vector<int16_t>& s, double hz) {
  constexpr size_t kN = 16384;
  EXPECT_GE(s.size(), kN + kRate / 20);
  const size_t from = kRate / 20;  // past the attack
  int peak = 1;
  for (size_t i = from; i < from + kN; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  std::vector<std::complex<double>> a(kN);
  double windowSum = 0.0;
  for (size_t i = 0; i < kN; ++i) {
    const double x = 2.0 * std::numbers::pi * static_cast<double>(i) / kN;
    const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    windowSum += w;
    a[i] = w * s[from + i] / static_cast<double>(peak);
  }
  fft(a);
  const double binHz = static_cast<double>(kRate) / kN;
  double worst = -200.0;
  for (size_t k = 8; k < kN / 2; ++k) {
    const double f = static_cast<double>(k) * binHz;
    const double nearest = std::round(f / hz) * hz;
    if (std::abs(f - nearest) < 8 * binHz) continue;  // a harmonic's main lobe
    worst = std::max(worst, 20.0 * std::log10(2.0 * std::abs(a[k]) / windowSum + 1e-12));
  }
  return worst;
}

TEST(BandLimited, ThreeKilohertzWavesFoldNothingBack) {
  // The narrow pulse has both edges at odd fractions of a sample; noise-free waves only.
  for (const char* wave : {"square", "saw", "triangle", "square\nduty 0.3"}) {
    SCOPED_TRACE(wave);
    std::vector<int16_t> s = synthesize(
        mustParse(std::string("wave ") + wave + "\nfreq 3000\nduration 0.6\ndecay 0.01\nsustain 1\n"), kRate);
    EXPECT_LT(worstFoldedPartialDb(s, 3000.0), -70.0);
  }
}

// The largest step between neighbouring samples within `span` of the loop's join, and the join's.
struct Join {
  int across = 0;
  int nearby = 0;
};

Join joinOf(const std::vector<int16_t>& s, size_t span) {
  Join j;
  j.across = std::abs(s.front() - s.back());
  for (size_t i = 1; i < span; ++i) {
    j.nearby = std::max(j.nearby, std::abs(s[i] - s[i - 1]));
    j.nearby = std::max(j.nearby, std::abs(s[s.size() - i] - s[s.size() - i - 1]));
  }
  return j;
}

TEST(Loops, RunOnFromTheirEndIntoTheirStart) {
  // A kick on the last step rings past the end: its tail belongs at the start.
  SoundPreset ringing = mustParse("tempo 120\nstep 0.25\ntrack drums\nwave drum\nnotes . . . . . . . k\n");
  std::vector<int16_t> s = synthesize(ringing, kRate);
  ASSERT_EQ(s.size(), static_cast<size_t>(kRate));
  Join j = joinOf(s, 200);
  EXPECT_LE(j.across, j.nearby + 50);
  int startPeak = 0;
  for (size_t i = 0; i < kRate / 20; ++i) startPeak = std::max(startPeak, std::abs(static_cast<int>(s[i])));
  EXPECT_GT(startPeak, 1000) << "the last kick's tail is missing from the start";
  for (const char* name : {"music_menu", "music"}) {
    SCOPED_TRACE(name);
    std::vector<int16_t> m = synthesize(shipped(name), kRate);
    ASSERT_GT(m.size(), static_cast<size_t>(60 * kRate)) << "a piece lasts a minute before it repeats";
    Join mj = joinOf(m, 200);
    EXPECT_LE(mj.across, mj.nearby + 50);
  }
}

TEST(Loops, StingPlaysOnceAndKeepsItsTail) {
  SoundPreset sting = mustParse("class effect\ntempo 120\nstep 0.25\ntrack d\nwave drum\nnotes . . . k\n");
  EXPECT_FALSE(sting.loops());
  std::vector<int16_t> s = synthesize(sting, kRate);
  // Four steps of an eighth of a second; the kick on the last rings for about 0.3 s more.
  EXPECT_GT(s.size(), static_cast<size_t>(kRate * 0.65)) << "the kick was cut at the last step";
  EXPECT_LT(std::abs(s.back()), 200);
}

// Every shipped preset at its class's loudness, within 2 dB.
TEST(Mix, EachPresetIsWithinTwoDecibelsOfItsClass) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(soundDir())) {
    if (entry.path().extension() != ".sfx") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    SoundPreset p = shipped(name);
    std::vector<int16_t> s = synthesize(p, kRate);
    EXPECT_NEAR(activeRmsDb(s.data(), s.size(), kRate), classLoudnessDb(p.loudnessClass()), 2.0);
    ++count;
  }
  EXPECT_GT(count, 20);
  EXPECT_NEAR(classLoudnessDb(SoundClass::Effect) - classLoudnessDb(SoundClass::Music), 8.0, 1.0);
}

TEST(Mix, LoudnessIsOfTheActivePart) {
  // The same blip with a second of silence after it measures the same.
  std::vector<float> blip(kRate / 10), padded(kRate + kRate / 10, 0.0f);
  for (size_t i = 0; i < blip.size(); ++i)
    blip[i] = padded[i] = 0.25f * std::sin(0.05f * static_cast<float>(i));
  EXPECT_NEAR(activeRmsDb(blip.data(), blip.size(), kRate), activeRmsDb(padded.data(), padded.size(), kRate),
              0.1);
  EXPECT_NEAR(activeRmsDb(blip.data(), blip.size(), kRate), 20 * std::log10(0.25 / std::sqrt(2.0)), 0.2);
  std::vector<float> silence(1000, 0.0f);
  EXPECT_LE(activeRmsDb(silence.data(), silence.size(), kRate), -100.0f);
}

// Eight of the loudest effects started together, each at full volume, with the gain the mixer's
// headroom gives them: the sum stays under full scale.
TEST(Mix, EightEffectsAtOnceNeverClip) {
  std::vector<std::vector<int16_t>> voices;
  for (const char* name :
       {"stomp", "explosion", "fire", "jump", "coin", "powerup_rocket", "fanfare_best", "death"})
    voices.push_back(synthesize(shipped(name), kRate));
  std::vector<float> peaks;
  size_t longest = 0;
  for (auto& v : voices) {
    int peak = 0;
    for (int16_t x : v) peak = std::max(peak, std::abs(static_cast<int>(x)));
    peaks.push_back(static_cast<float>(peak) / 32767.0f);
    longest = std::max(longest, v.size());
  }
  // Started together, and again with each one's peak lined up on the others': the worst case.
  for (bool alignPeaks : {false, true}) {
    SCOPED_TRACE(alignPeaks ? "peaks aligned" : "started together");
    Headroom headroom;
    std::vector<double> sum(2 * longest, 0.0);
    for (size_t v = 0; v < voices.size(); ++v) {
      size_t at = 0;
      if (alignPeaks) {
        size_t peakAt = 0;
        for (size_t i = 0; i < voices[v].size(); ++i)
          if (std::abs(voices[v][i]) > std::abs(voices[v][peakAt])) peakAt = i;
        at = longest - peakAt;
      }
      headroom.add(static_cast<int>(v), peaks[v], 1.0f);
      for (size_t i = 0; i < voices[v].size(); ++i) sum[at + i] += voices[v][i];
    }
    const float gain = headroom.gain();
    EXPECT_LT(gain, 1.0f) << "eight loud effects must be turned down";
    double worst = 0.0;
    for (double x : sum) worst = std::max(worst, std::abs(x * gain));
    EXPECT_LT(worst, 32767.0);
  }
}

TEST(Mix, HeadroomLeavesAFewSoundsAlone) {
  Headroom headroom;
  headroom.add(0, 0.35f, 1.0f);  // music
  headroom.add(1, 0.3f, 1.0f);
  EXPECT_FLOAT_EQ(headroom.gain(), 1.0f);
  for (int c = 2; c < 8; ++c) headroom.add(c, 0.3f, 1.0f);
  EXPECT_LT(headroom.gain() * (0.35f + 7 * 0.3f), 1.0f);
  for (int c = 1; c < 8; ++c) headroom.remove(c);
  EXPECT_FLOAT_EQ(headroom.gain(), 1.0f);
  headroom.add(3, 0.9f, 0.0f);  // a muted sound takes no room
  EXPECT_FLOAT_EQ(headroom.gain(), 1.0f);
}

}  // namespace
}  // namespace sky
