#include "engine/audio/synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "engine/platform/compat.h"

namespace sky {

// ---------------------------------------------------------------------------------------------------
// Parsing

namespace {

constexpr size_t kMaxText = 256 * 1024;
constexpr size_t kMaxArpeggio = 16;
constexpr size_t kMaxTracks = 8;
constexpr size_t kMaxNotes = 4096;
constexpr size_t kMaxPatterns = 64;
constexpr int kMaxRepeat = 64;

// Sane limits of every number, shared by the parser and by the renderer's own check.
struct Range {
  float lo = 0.0f;
  float hi = 0.0f;
  // NaN passes through std::clamp unchanged, so it goes to `lo`, and so does either infinity: 20
  // Hz for `kHz`.
  float clamp(float v) const { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }
};
constexpr Range kHz{20.0f, 16000.0f}, kDuration{0.01f, kMaxEffectSeconds}, kUnit{0.0f, 1.0f};
constexpr Range kAttack{0.0f, 2.0f}, kDecay{0.0f, 10.0f}, kDuty{0.05f, 0.95f}, kLowpass{0.0f, 20000.0f};
constexpr Range kVibratoHz{0.0f, 30.0f}, kVibratoDepth{0.0f, 12.0f}, kArp{-48.0f, 48.0f},
    kArpStep{0.01f, 1.0f};
constexpr Range kTempo{30.0f, 300.0f}, kStep{0.0625f, 4.0f};

// Music lasts as long as its longest track: 32 steps of 0.5 beats at tempo 120 make 32 * 0.5 * 60
// / 120 = 8 s. Values are clamped here because a preset built in code can arrive unchecked.
float uncappedSeconds(const SoundPreset& preset) {
  if (!preset.isMusic()) return kDuration.clamp(preset.duration);
  size_t steps = 0;
  for (const MusicTrack& t : preset.tracks) steps = std::max(steps, t.notes.size());
  return static_cast<float>(steps) * kStep.clamp(preset.stepBeats) * 60.0f / kTempo.clamp(preset.tempo);
}

using Tokens = std::vector<std::string_view>;

// A '#' that starts a word begins a comment; inside a word it is a sharp (F#4).
std::string_view stripComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  }
  return line;
}

// The words are views into `line`, so the preset text must outlive them. '\r' counts as a blank,
// which lets files with CRLF endings parse.
Tokens split(std::string_view line) {
  Tokens out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

class Parser {
 public:
  explicit Parser(SoundPreset& out) : out_(out) {}

  bool run(std::string_view text, std::string& error);

 private:
  bool toneKey(const Tokens& t, ToneShape& tone);
  bool effectKey(const Tokens& t);
  bool musicKey(const Tokens& t);
  bool classKey(const Tokens& t);
  bool number(std::string_view word, Range range, float& value);
  bool args(const Tokens& t, size_t minArgs, size_t maxArgs);
  bool numbers(const Tokens& t, Range range, std::vector<float>& values);
  bool note(std::string_view word, int& value, float& velocity);
  bool append(MusicTrack& to, int note, float velocity);
  bool notesKey(const Tokens& t, MusicTrack& to);
  bool playKey(const Tokens& t, MusicTrack& to);
  bool fail(std::string message);

  SoundPreset& out_;
  MusicTrack* track() { return out_.tracks.empty() ? nullptr : &out_.tracks.back(); }
  std::vector<MusicTrack> patterns_;  // named note lists that tracks `play`
  bool inPattern_ = false;            // between a `pattern` line and the next `track`
  int lineNo_ = 0;
  int settings_ = 0;
  std::string message_;
};

bool Parser::fail(std::string message) {
  message_ = lineNo_ > 0 ? "line " + std::to_string(lineNo_) + ": " + message : message;
  return false;
}

bool Parser::args(const Tokens& t, size_t minArgs, size_t maxArgs) {
  size_t n = t.size() - 1;
  if (n >= minArgs && n <= maxArgs) return true;
  std::string want = minArgs == maxArgs ? std::to_string(minArgs)
                                        : std::to_string(minArgs) + " to " + std::to_string(maxArgs);
  return fail("'" + std::string(t[0]) + "' takes " + want + " value(s), got " + std::to_string(n));
}

bool Parser::number(std::string_view word, Range range, float& value) {
  float v = 0.0f;
  auto [end, ec] = floatFromChars(word.data(), word.data() + word.size(), v);
  // The whole word must be used up, so "12x" is refused. A readable number outside the range is
  // clamped instead: "duration 0" becomes 0.01.
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) {
    return fail("'" + std::string(word) + "' is not a number");
  }
  value = range.clamp(v);
  return true;
}

bool Parser::numbers(const Tokens& t, Range range, std::vector<float>& values) {
  values.clear();
  for (size_t i = 1; i < t.size(); ++i) {
    float v = 0.0f;
    if (!number(t[i], range, v)) return false;
    values.push_back(v);
  }
  return true;
}

// Note names: C4, F#3, Bb5; the drums k (kick), s (snare), h (hat), o (open hat); '.' is a rest,
// '-' holds the previous note, '|' marks a bar. ':NN' after a note or drum is its velocity in percent.
bool Parser::note(std::string_view word, int& value, float& velocity) {
  velocity = 1.0f;
  if (size_t colon = word.find(':'); colon != std::string_view::npos && colon > 0) {
    float percent = 0.0f;
    if (!number(word.substr(colon + 1), Range{0.0f, 100.0f}, percent)) return false;
    velocity = percent / 100.0f;
    word = word.substr(0, colon);
  }
  if (word == "." || word == "-") {
    value = word == "." ? kNoteRest : kNoteHold;
    return true;
  }
  static constexpr std::pair<std::string_view, int> kDrums[] = {
      {"k", kDrumKick}, {"s", kDrumSnare}, {"h", kDrumHat}, {"o", kDrumOpenHat}};
  for (auto [name, drum] : kDrums) {
    if (word == name) {
      value = drum;
      return true;
    }
  }
  static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char letter = word.empty() ? '?' : static_cast<char>(word[0] & ~0x20);
  if (letter < 'A' || letter > 'G' || word.size() < 2)
    return fail("'" + std::string(word) + "' is not a note");
  int semi = kSemis[letter - 'A'];
  size_t i = 1;
  if (word[i] == '#')
    semi += 1, ++i;
  else if (word[i] == 'b')
    semi -= 1, ++i;
  int octave = 0;
  auto [end, ec] = std::from_chars(word.data() + i, word.data() + word.size(), octave);
  if (i == word.size() || ec != std::errc() || end != word.data() + word.size()) {
    return fail("'" + std::string(word) + "' is not a note");
  }
  int midi = 12 * (octave + 1) + semi;
  if (midi < 0 || midi > 127) return fail("note '" + std::string(word) + "' is out of range");
  value = midi;
  return true;
}

bool Parser::append(MusicTrack& to, int note, float velocity) {
  if (to.notes.size() >= kMaxNotes) return fail("'" + to.name + "' has too many notes");
  to.notes.push_back(note);
  to.velocity.push_back(velocity);
  return true;
}

bool Parser::notesKey(const Tokens& t, MusicTrack& to) {
  for (size_t i = 1; i < t.size(); ++i) {
    if (t[i] == "|") continue;
    int n = 0;
    float v = 1.0f;
    if (!note(t[i], n, v) || !append(to, n, v)) return false;
  }
  return true;
}

// play NAME[+N|-N][*N]...: appends patterns, transposed by N semitones, repeated N times.
bool Parser::playKey(const Tokens& t, MusicTrack& to) {
  if (!args(t, 1, 64)) return false;
  for (size_t i = 1; i < t.size(); ++i) {
    std::string_view word = t[i];
    float repeat = 1.0f, shift = 0.0f;
    if (size_t star = word.find('*'); star != std::string_view::npos) {
      if (!number(word.substr(star + 1), Range{1.0f, float(kMaxRepeat)}, repeat)) return false;
      word = word.substr(0, star);
    }
    if (size_t sign = word.find_last_of("+-"); sign != std::string_view::npos && sign > 0) {
      // from_chars reads no '+': the sign is skipped, a '-' stays with the number.
      if (!number(word.substr(word[sign] == '+' ? sign + 1 : sign), Range{-24.0f, 24.0f}, shift))
        return false;
      word = word.substr(0, sign);
    }
    auto it =
        std::find_if(patterns_.begin(), patterns_.end(), [&](const MusicTrack& p) { return p.name == word; });
    if (it == patterns_.end()) return fail("no pattern '" + std::string(word) + "' before this line");
    for (int r = 0; r < static_cast<int>(repeat); ++r) {
      for (size_t n = 0; n < it->notes.size(); ++n) {
        int note = it->notes[n];
        if (note >= 0) note = std::clamp(note + static_cast<int>(shift), 0, 127);
        if (!append(to, note, it->velocity[n])) return false;
      }
    }
  }
  return true;
}

bool Parser::toneKey(const Tokens& t, ToneShape& tone) {
  std::string_view key = t[0];
  if (key == "wave") {
    if (!args(t, 1, 1)) return false;
    static constexpr std::pair<std::string_view, Waveform> kWaves[] = {
        {"square", Waveform::Square}, {"triangle", Waveform::Triangle}, {"sine", Waveform::Sine},
        {"saw", Waveform::Saw},       {"noise", Waveform::Noise},       {"drum", Waveform::Drum}};
    for (auto [name, wave] : kWaves) {
      if (t[1] == name) {
        tone.wave = wave;
        return true;
      }
    }
    return fail("unknown wave '" + std::string(t[1]) + "' (square, triangle, sine, saw, noise, drum)");
  }
  if (key == "vibrato") {
    return args(t, 2, 2) && number(t[1], kVibratoHz, tone.vibratoHz) &&
           number(t[2], kVibratoDepth, tone.vibratoSemitones);
  }
  struct Field {
    std::string_view name;
    float ToneShape::*field;
    Range range;
  };
  static constexpr Field kFields[] = {
      {"duty", &ToneShape::duty, kDuty},       {"volume", &ToneShape::volume, kUnit},
      {"attack", &ToneShape::attack, kAttack}, {"decay", &ToneShape::decay, kDecay},
      {"sustain", &ToneShape::sustain, kUnit}, {"lowpass", &ToneShape::lowpassHz, kLowpass},
  };
  for (const Field& f : kFields) {
    if (key == f.name) return args(t, 1, 1) && number(t[1], f.range, tone.*f.field);
  }
  return fail("unknown setting '" + std::string(key) + "'");
}

bool Parser::effectKey(const Tokens& t) {
  std::string_view key = t[0];
  if (key == "freq") {
    std::vector<float> hz;
    if (!args(t, 1, 2) || !numbers(t, kHz, hz)) return false;
    // With one value front and back are the same, so "freq 440" holds its pitch while "freq 880
    // 220" slides down.
    out_.startHz = hz.front();
    out_.endHz = hz.back();
    return true;
  }
  if (key == "duration") return args(t, 1, 1) && number(t[1], kDuration, out_.duration);
  if (key == "arp") {
    return args(t, 1, kMaxArpeggio) && numbers(t, kArp, out_.arpeggio);
  }
  if (key == "arp_step") return args(t, 1, 1) && number(t[1], kArpStep, out_.arpStep);
  if (key == "seed") {
    float s = 1.0f;
    if (!args(t, 1, 1) || !number(t[1], Range{1.0f, 1.0e6f}, s)) return false;
    // Whole numbers up to a million are exact in a float, so none is altered; a fraction is cut
    // off.
    out_.seed = static_cast<uint32_t>(s);
    return true;
  }
  return toneKey(t, out_.tone);
}

bool Parser::classKey(const Tokens& t) {
  if (!args(t, 1, 1)) return false;
  static constexpr std::pair<std::string_view, SoundClass> kClasses[] = {
      {"effect", SoundClass::Effect}, {"interface", SoundClass::Interface}, {"music", SoundClass::Music}};
  for (auto [name, c] : kClasses) {
    if (t[1] == name) {
      out_.soundClass = c;
      return true;
    }
  }
  return fail("unknown class '" + std::string(t[1]) + "' (effect, interface, music)");
}

bool Parser::musicKey(const Tokens& t) {
  std::string_view key = t[0];
  if (key == "class") return classKey(t);
  if (key == "tempo") return args(t, 1, 1) && number(t[1], kTempo, out_.tempo);
  if (key == "step") return args(t, 1, 1) && number(t[1], kStep, out_.stepBeats);
  if (key == "pattern") {
    if (!args(t, 1, 1)) return false;
    if (patterns_.size() >= kMaxPatterns)
      return fail("more than " + std::to_string(kMaxPatterns) + " patterns");
    patterns_.push_back(MusicTrack{std::string(t[1]), ToneShape{}, {}, {}});
    inPattern_ = true;
    return true;
  }
  if (key == "track") {
    if (!args(t, 1, 1)) return false;
    if (out_.tracks.size() >= kMaxTracks) return fail("more than " + std::to_string(kMaxTracks) + " tracks");
    out_.tracks.push_back(MusicTrack{std::string(t[1]), ToneShape{}, {}, {}});
    inPattern_ = false;
    return true;
  }
  if (inPattern_) {
    if (key == "notes") return notesKey(t, patterns_.back());
    return fail("'" + std::string(key) + "' in pattern '" + patterns_.back().name +
                "': a pattern holds only notes");
  }
  MusicTrack* tr = track();
  if (key == "notes" || key == "play") {
    if (!tr) return fail("'" + std::string(key) + "' before any 'track'");
    return key == "notes" ? notesKey(t, *tr) : playKey(t, *tr);
  }
  if (tr) {
    if (key == "freq" || key == "duration" || key == "arp" || key == "arp_step" || key == "seed") {
      return fail("'" + std::string(key) + "' is not a track setting");
    }
    return toneKey(t, tr->tone);
  }
  return effectKey(t);
}

bool Parser::run(std::string_view text, std::string& error) {
  bool ok = true;
  if (text.size() > kMaxText) {
    ok = fail("preset is larger than " + std::to_string(kMaxText / 1024) + " KiB");
  } else if (text.find('\0') != std::string_view::npos) {
    ok = fail("preset is not text");
  }
  while (ok && !text.empty()) {
    ++lineNo_;
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    Tokens t = split(stripComment(raw));
    if (!t.empty()) {
      ++settings_;
      ok = musicKey(t);
    }
  }
  if (ok && settings_ == 0) ok = fail("no settings in preset");
  for (const MusicTrack& tr : out_.tracks) {
    if (ok && tr.notes.empty()) ok = fail("track '" + tr.name + "' has no notes");
  }
  // The uncapped length is needed: `presetSeconds` is cut to the limit and could not exceed it.
  if (ok && out_.isMusic() && uncappedSeconds(out_) > kMaxMusicSeconds) {
    ok = fail("music is longer than " + std::to_string(static_cast<int>(kMaxMusicSeconds)) + " s");
  }
  if (!ok) error = message_;
  return ok;
}

}  // namespace

bool parseSoundPreset(std::string_view text, SoundPreset& out, std::string& error) {
  out = SoundPreset{};
  return Parser(out).run(text, error);
}

float presetSeconds(const SoundPreset& preset) { return std::min(uncappedSeconds(preset), kMaxMusicSeconds); }

// ---------------------------------------------------------------------------------------------------
// Loudness

float classLoudnessDb(SoundClass c) {
  switch (c) {
    case SoundClass::Interface:
      return -22.0f;
    case SoundClass::Music:
      return -26.0f;
    case SoundClass::Auto:
    case SoundClass::Effect:
      break;
  }
  return -18.0f;
}

SoundClass SoundPreset::loudnessClass() const {
  if (soundClass != SoundClass::Auto) return soundClass;
  return isMusic() ? SoundClass::Music : SoundClass::Effect;
}

namespace {
template <class Sample>
float gatedRmsDb(const Sample* s, size_t n, int rate, float fullScale) {
  const size_t block = std::max<size_t>(1, static_cast<size_t>(rate / 100));
  std::vector<double> power;
  for (size_t i = 0; i < n; i += block) {
    const size_t end = std::min(n, i + block);
    double sum = 0.0;
    for (size_t j = i; j < end; ++j) sum += static_cast<double>(s[j]) * static_cast<double>(s[j]);
    power.push_back(sum / static_cast<double>(end - i));
  }
  const double loudest = power.empty() ? 0.0 : *std::max_element(power.begin(), power.end());
  if (loudest <= 0.0) return -120.0f;
  double sum = 0.0;
  size_t active = 0;
  for (double p : power)
    if (p >= loudest * 0.01) sum += p, ++active;  // within 20 dB
  const double rms = std::sqrt(sum / static_cast<double>(active)) / fullScale;
  return static_cast<float>(20.0 * std::log10(std::max(rms, 1e-6)));
}
}  // namespace

float activeRmsDb(const int16_t* samples, size_t count, int sampleRate) {
  return gatedRmsDb(samples, count, sampleRate, 32768.0f);
}

float activeRmsDb(const float* samples, size_t count, int sampleRate) {
  return gatedRmsDb(samples, count, sampleRate, 1.0f);
}

// ---------------------------------------------------------------------------------------------------
// Rendering

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr size_t kBlock = 16;  // pitch changes (slide, vibrato) are worked out once per block

// Small, fast, repeatable noise source (xorshift32).
struct Noise {
  // Must not be 0, because the shifts would then give 0 for ever and the output would stick at -1.
  uint32_t state = 1;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

float semitones(float s) { return std::exp2(s / 12.0f); }

// sin(2 pi phase) for phase in [0, 1), to about -100 dB: the library's sine is too slow per sample.
float sineOf(float phase) {
  float x = phase < 0.5f ? phase : phase - 1.0f;            // -0.5 .. 0.5
  x = x > 0.25f ? 0.5f - x : (x < -0.25f ? -0.5f - x : x);  // fold to -0.25 .. 0.25
  const float t = x * static_cast<float>(2.0 * std::numbers::pi), t2 = t * t;
  return t * (1.0f + t2 * (-1.0f / 6 + t2 * (1.0f / 120 + t2 * (-1.0f / 5040 + t2 * (1.0f / 362880)))));
}

// MIDI note 69 is A4 at 440 Hz; note 60 is nine semitones lower, 440 * 2^(-0.75), about 261.6 Hz.
float midiHz(int note) { return 440.0f * semitones(static_cast<float>(note - 69)); }

// The band-limited edge: what a step (or a corner, for the triangle) looks like once everything over
// half the sample rate is taken out, minus the naive step. A Kaiser-windowed sinc, cut off under half
// the rate so that its stop band (-80 dB) starts there; added around every edge, it removes the
// partials that would fold back. The voice draws its wave kEdgeHalf samples ahead to make room.
// The tables are laid out by the edge's fraction of a sample, so one edge reads two short rows.
constexpr int kEdgeHalf = 16;  // taps each side of an edge
constexpr int kEdgeTaps = 2 * kEdgeHalf;
constexpr int kEdgeOver = 64;      // fractions of a sample the tables hold
constexpr double kEdgeCut = 0.42;  // cut-off, cycles per sample

class EdgeTables {
 public:
  static const EdgeTables& get() {
    static const EdgeTables tables;
    return tables;
  }

  // Residual rows for an edge `since` samples (0..1) before the sample being drawn: tap j is for
  // the sample j + 1 - kEdgeHalf places on; `row` and `next` are blended by `blend`.
  struct Rows {
    const float* row;
    const float* next;
    float blend;
  };
  Rows step(float since) const { return rows(step_, since); }
  Rows corner(float since) const { return rows(corner_, since); }

 private:
  EdgeTables() {
    // The band-limited step and its integral, finely sampled from -kEdgeHalf to kEdgeHalf + 1.
    constexpr int fine = kEdgeOver * 4;
    const int n = (kEdgeTaps + 1) * fine + 1;
    const double beta = 8.0, i0beta = besselI0(beta);
    std::vector<double> bandStep(n), bandRamp(n);
    double sum = 0.0, ramp = 0.0;
    for (int i = 0; i < n; ++i) {
      const double x = static_cast<double>(i) / fine - kEdgeHalf;
      const double r = x / (kEdgeHalf + 0.5);
      const double window = std::abs(r) < 1.0 ? besselI0(beta * std::sqrt(1.0 - r * r)) / i0beta : 0.0;
      const double sinc =
          x == 0.0 ? 2.0 * kEdgeCut : std::sin(kTwoPi * kEdgeCut * x) / (std::numbers::pi * x);
      sum += sinc * window / fine;
      bandStep[i] = sum;
    }
    for (int i = 0; i < n; ++i) {
      bandStep[i] /= sum;
      ramp += bandStep[i] / fine;
      bandRamp[i] = ramp;
    }
    auto at = [&](const std::vector<double>& v, double x) {
      const double pos = (x + kEdgeHalf) * fine;
      const int i = std::clamp(static_cast<int>(std::lround(pos)), 0, n - 1);
      return v[static_cast<size_t>(i)];
    };
    step_.resize(static_cast<size_t>((kEdgeOver + 1) * kEdgeTaps));
    corner_.resize(step_.size());
    for (int f = 0; f <= kEdgeOver; ++f) {
      for (int j = 0; j < kEdgeTaps; ++j) {
        const double x = j + 1 - kEdgeHalf + static_cast<double>(f) / kEdgeOver;
        const size_t k = static_cast<size_t>(f * kEdgeTaps + j);
        // The last row is the first one a sample on: at x = 0 it stands before the step.
        const bool after = f < kEdgeOver ? x >= 0.0 : x > 0.0;
        step_[k] = static_cast<float>(at(bandStep, x) - (after ? 1.0 : 0.0));
        corner_[k] = static_cast<float>(at(bandRamp, x) - std::max(x, 0.0));
      }
    }
  }

  static double besselI0(double x) {
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 30; ++k) {
      term *= (x / (2.0 * k)) * (x / (2.0 * k));
      sum += term;
    }
    return sum;
  }

  static Rows rows(const std::vector<float>& table, float since) {
    const float pos = std::clamp(since, 0.0f, 1.0f) * kEdgeOver;
    const int f = std::min(static_cast<int>(pos), kEdgeOver - 1);
    const float* row = table.data() + f * kEdgeTaps;
    return {row, row + kEdgeTaps, pos - static_cast<float>(f)};
  }

  std::vector<float> step_;
  std::vector<float> corner_;
};

// One voice playing for `length` samples: band-limited wave, envelope, low-pass, and a linear fade
// over the last `fade` samples so that it ends at silence. The caller sets the pitch block by block.
// The wave is drawn kEdgeHalf samples ahead of what comes out, into a small ring where the edge
// corrections land on both sides of each edge.
class Voice {
 public:
  Voice(const ToneShape& tone, int sampleRate, uint32_t seed, size_t length, size_t fade)
      : tone_(tone), invRate_(1.0f / static_cast<float>(sampleRate)), edges_(EdgeTables::get()) {
    float rate = static_cast<float>(sampleRate);
    noise_.state = seed ? seed : 1;
    held_ = noise_.next();
    if (tone.lowpassHz > 0.0f)
      lowpass_ = 1.0f - std::exp(static_cast<float>(-kTwoPi) * tone.lowpassHz / rate);
    // At least a millisecond each way: a sudden jump in level is a click.
    attackStep_ = 1.0f / (std::max(tone.attack, 0.001f) * rate);
    decayStep_ = (1.0f - tone.sustain) / (std::max(tone.decay, 0.001f) * rate);
    // The envelope runs with the drawing, ahead of the output: it must be over kEdgeHalf early.
    length_ = length > 4 * kEdgeHalf ? length - kEdgeHalf : length;
    fade = std::clamp<size_t>(fade, 1, std::max<size_t>(length_, 1));
    releaseAt_ = length_ - std::min(fade, length_);
    invFade_ = 1.0f / static_cast<float>(fade);
  }

  // A new note: the envelope climbs again from where it is, and the phase carries on, so neither
  // the level nor the wave jumps.
  void trigger() { rising_ = true; }

  // Decayed to nothing with no sustain: the rest of the note need not be rendered.
  bool silent() const { return !rising_ && env_ <= 0.0f && age_ > kEdgeHalf; }

  // Adds the next `n` (at most kBlock) samples at `hz` to `out`: the envelope, then the wave (one
  // loop for each kind), then the output. State lives in locals: these are the hot loops.
  void add(float* out, size_t n, float hz) {
    float level[kBlock];
    envelope(level, n);
    const float inc = std::min(hz * invRate_, 0.45f);
    switch (tone_.wave) {
      case Waveform::Square:
        draw<Waveform::Square>(level, n, inc);
        break;
      case Waveform::Triangle:
        draw<Waveform::Triangle>(level, n, inc);
        break;
      case Waveform::Sine:
        draw<Waveform::Sine>(level, n, inc);
        break;
      case Waveform::Saw:
        draw<Waveform::Saw>(level, n, inc);
        break;
      case Waveform::Noise:
        draw<Waveform::Noise>(level, n, inc);
        break;
      case Waveform::Drum:
        draw<Waveform::Drum>(level, n, inc);
        break;
    }
    // What comes out is kEdgeHalf samples behind the drawing, once every edge near it has landed.
    size_t at = head_ - n - kEdgeHalf;
    if (lowpass_ <= 0.0f) {
      for (size_t i = 0; i < n; ++i, ++at) {
        out[i] += ring_[at & kRingMask];
        ring_[at & kRingMask] = 0.0f;
      }
      return;
    }
    // The filter's one chain of dependent steps is a multiply and an add.
    float filtered = filtered_;
    const float keep = 1.0f - lowpass_, take = lowpass_;
    for (size_t i = 0; i < n; ++i, ++at) {
      filtered = filtered * keep + ring_[at & kRingMask] * take;
      ring_[at & kRingMask] = 0.0f;
      out[i] += filtered;
    }
    filtered_ = filtered;
  }

 private:
  static constexpr size_t kRingMask = 63;  // holds an edge's taps on both sides, and a block
  static_assert(2 * kEdgeHalf + kBlock <= kRingMask);

  void envelope(float* level, size_t n) {
    float env = env_;
    bool rising = rising_;
    size_t age = age_;
    const float vol = tone_.volume, sustain = tone_.sustain;
    // Most blocks lie wholly in the decay or the sustain: a straight line, worked out at once.
    const float step = env > sustain ? decayStep_ : 0.0f;
    if (!rising && age + n <= releaseAt_ && env - step * static_cast<float>(n) >= sustain) {
      for (size_t i = 0; i < n; ++i) level[i] = (env - step * static_cast<float>(i)) * vol;
      env_ = env - step * static_cast<float>(n), age_ = age + n;
      return;
    }
    for (size_t i = 0; i < n; ++i, ++age) {
      float l = env;
      if (rising) {
        env += attackStep_;
        if (env >= 1.0f) env = 1.0f, rising = false;
      } else if (env > sustain) {
        env = std::max(sustain, env - decayStep_);
      }
      if (age >= releaseAt_) l *= static_cast<float>(length_ - std::min(age, length_)) * invFade_;
      level[i] = l * vol;
    }
    env_ = env, rising_ = rising, age_ = age;
  }

  // The naive wave into the ring at the drawing point, and a correction around each edge passed:
  // `since` is how long before the sample the edge fell, in samples.
  template <Waveform W>
  void draw(const float* level, size_t n, float inc) {
    // Each sample's phase from the block's start, not from the sample before: no chain of adds.
    const float start = phase_;
    float phase = start, held = held_;
    size_t head = head_;
    const float duty = tone_.duty;
    for (size_t i = 0; i < n; ++i, ++head) {
      const float before = phase;
      const float ahead = start + static_cast<float>(i + 1) * inc;
      phase = ahead - std::floor(ahead);
      const bool wrapped = phase < before;  // a step is under one period
      float v = 0.0f;
      if constexpr (W == Waveform::Square) {
        if (wrapped) spread(head, edges_.step(phase / inc), 2.0f * level[i]);
        if ((wrapped ? before < duty || phase >= duty : before < duty && phase >= duty))
          spread(head, edges_.step((phase - duty + (phase < duty ? 1.0f : 0.0f)) / inc), -2.0f * level[i]);
        v = phase < duty ? 1.0f : -1.0f;
      } else if constexpr (W == Waveform::Triangle) {
        // The corners are changes of slope, in level per sample.
        if (wrapped) spread(head, edges_.corner(phase / inc), 8.0f * inc * level[i]);
        if ((wrapped ? before < 0.5f || phase >= 0.5f : before < 0.5f && phase >= 0.5f))
          spread(head, edges_.corner((phase - 0.5f + (phase < 0.5f ? 1.0f : 0.0f)) / inc),
                 -8.0f * inc * level[i]);
        v = phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
      } else if constexpr (W == Waveform::Sine) {
        v = sineOf(phase);
      } else if constexpr (W == Waveform::Saw) {
        if (wrapped) spread(head, edges_.step(phase / inc), -2.0f * level[i]);
        v = 2.0f * phase - 1.0f;
      } else if constexpr (W == Waveform::Noise) {
        if (wrapped) {
          const float next = noise_.next();  // noise holds one random value per period: its "pitch"
          spread(head, edges_.step(phase / inc), (next - held) * level[i]);
          held = next;
        }
        v = held;
      }
      ring_[head & kRingMask] += v * level[i];
    }
    phase_ = phase, held_ = held, head_ = head;
  }

  // Lays an edge's residual, times `scale`, around the sample being drawn at `head`.
  void spread(size_t head, EdgeTables::Rows r, float scale) {
    const size_t first = head + 1 - kEdgeHalf;
    const float a = scale * (1.0f - r.blend), b = scale * r.blend;
    for (int j = 0; j < kEdgeTaps; ++j)
      ring_[(first + static_cast<size_t>(j)) & kRingMask] += a * r.row[j] + b * r.next[j];
  }

  ToneShape tone_;
  float invRate_ = 1.0f / 44100.0f;
  const EdgeTables& edges_;
  size_t length_ = 0;
  size_t age_ = 0;
  size_t releaseAt_ = 0;
  float invFade_ = 1.0f;
  float attackStep_ = 1.0f;
  float decayStep_ = 1.0f;
  float lowpass_ = 0.0f;
  float phase_ = 0.0f;
  float held_ = 0.0f;
  float env_ = 0.0f;
  bool rising_ = true;
  float filtered_ = 0.0f;
  size_t head_ = kEdgeHalf;
  float ring_[kRingMask + 1] = {};
  Noise noise_;
};

// Pitch wobble as a multiplier, for the block that starts at sample `i`.
class Vibrato {
 public:
  Vibrato(const ToneShape& tone, int sampleRate)
      : step_(static_cast<float>(kTwoPi) * tone.vibratoHz / static_cast<float>(sampleRate)),
        depth_(tone.vibratoSemitones) {}

  float at(size_t i) const {
    return depth_ > 0.0f ? semitones(depth_ * std::sin(step_ * static_cast<float>(i))) : 1.0f;
  }

 private:
  float step_ = 0.0f;
  float depth_ = 0.0f;
};

void renderEffect(const SoundPreset& p, int rate, std::vector<float>& out) {
  size_t n = out.size();
  size_t fade = std::min<size_t>(n / 4 + 1, static_cast<size_t>(0.005f * static_cast<float>(rate)));
  Voice voice(p.tone, rate, p.seed, n, fade);
  Vibrato vibrato(p.tone, rate);
  // An exponential slide sounds even: the same interval every moment.
  double slide = std::log(static_cast<double>(p.endHz) / p.startHz) / static_cast<double>(n);
  size_t arpSamples = std::max<size_t>(1, static_cast<size_t>(p.arpStep * static_cast<float>(rate)));
  size_t arpIndex = 0;
  for (size_t i = 0; i < n;) {
    size_t nextArp = (i / arpSamples + 1) * arpSamples;
    // Blocks are cut at arpeggio steps so the change falls on the exact sample: with steps of 100
    // samples the block at 96 is 4 long.
    size_t count = std::min({kBlock, n - i, nextArp - i});
    // Uses the pitch at the middle of the block. Sliding 880 to 220 Hz passes 440 halfway through.
    double hz = p.startHz * std::exp(slide * (static_cast<double>(i) + 0.5 * static_cast<double>(count)));
    float arp = p.arpeggio.empty() ? 1.0f : semitones(p.arpeggio[arpIndex]);
    voice.add(out.data() + i, count, static_cast<float>(hz) * arp * vibrato.at(i));
    i += count;
    // The arpeggio does not repeat: its last pitch holds to the end.
    if (i == nextArp && arpIndex + 1 < p.arpeggio.size()) {
      ++arpIndex;
      voice.trigger();
    }
  }
}

// A drum hit, drawn whole: a kick is a sine falling in pitch, a snare a tone under a burst of noise,
// the hats brighter noise, short or open. It rings past its step; the loop carries it over its end.
void renderDrum(const ToneShape& tone, int drum, float velocity, size_t start, int rate, uint32_t seed,
                std::vector<float>& out) {
  struct Kit {
    float seconds, toneHz, toneEndHz, toneDecay, toneLevel, noiseDecay, noiseLevel, brightness;
  };
  Kit k{};
  switch (drum) {
    case kDrumKick:
      k = {0.32f, 150.0f, 44.0f, 0.11f, 1.0f, 0.004f, 0.25f, 0.3f};
      break;
    case kDrumSnare:
      k = {0.22f, 190.0f, 160.0f, 0.05f, 0.45f, 0.075f, 0.8f, 0.55f};
      break;
    case kDrumHat:
      k = {0.07f, 0.0f, 0.0f, 1.0f, 0.0f, 0.018f, 0.45f, 0.92f};
      break;
    case kDrumOpenHat:
      k = {0.3f, 0.0f, 0.0f, 1.0f, 0.0f, 0.11f, 0.4f, 0.92f};
      break;
    default:
      return;  // not a drum of the kit
  }
  const float invRate = 1.0f / static_cast<float>(rate);
  const size_t n = std::min(static_cast<size_t>(k.seconds * static_cast<float>(rate)), out.size() - start);
  const size_t fade = std::min<size_t>(n / 2 + 1, static_cast<size_t>(0.01f * static_cast<float>(rate)));
  const size_t attack = std::max<size_t>(1, static_cast<size_t>(0.0005f * static_cast<float>(rate)));
  const float gain = tone.volume * velocity;
  // Decays and the pitch fall as factors a sample: no exp in the loop.
  const size_t bendFor = static_cast<size_t>(0.06f * static_cast<float>(rate));
  const float bend =
      std::pow(std::max(k.toneEndHz, 1.0f) / std::max(k.toneHz, 1.0f), 1.0f / static_cast<float>(bendFor));
  const float toneFall = std::exp(-invRate / k.toneDecay), noiseFall = std::exp(-invRate / k.noiseDecay);
  Noise noise{seed ? seed : 1};
  float phase = 0.0f, inc = k.toneHz * invRate, toneLevel = k.toneLevel, noiseLevel = k.noiseLevel;
  float lowNoise = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const float body = toneLevel * sineOf(phase);
    phase += inc;
    if (phase >= 1.0f) phase -= 1.0f;
    if (i < bendFor) inc *= bend;
    toneLevel *= toneFall;
    // Brightness: how much of the noise's low part is taken away (a one-pole high-pass).
    const float white = noise.next();
    lowNoise += (white - lowNoise) * (1.0f - k.brightness);
    const float hiss = noiseLevel * (white - k.brightness * lowNoise);
    noiseLevel *= noiseFall;
    // Half a millisecond up: a hit, not a click.
    float level = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f;
    if (i + fade >= n) level *= static_cast<float>(n - i) / static_cast<float>(fade);
    out[start + i] += gain * level * (body + hiss);
  }
}

float velocityAt(const MusicTrack& track, size_t i) {
  return i < track.velocity.size() ? track.velocity[i] : 1.0f;
}

void renderNote(const MusicTrack& track, size_t i, size_t length, int rate, std::vector<float>& out) {
  size_t fade = std::min<size_t>(length / 3 + 1, static_cast<size_t>(0.03f * static_cast<float>(rate)));
  ToneShape tone = track.tone;
  tone.volume *= velocityAt(track, i);
  const auto seed =
      static_cast<uint32_t>((static_cast<uint32_t>(track.notes[i]) * 31u + length) * 2654435761u + 1);
  Voice voice(tone, rate, seed, length, fade);
  Vibrato vibrato(track.tone, rate);
  float hz = midiHz(track.notes[i]);
  out.assign(length, 0.0f);
  for (size_t j = 0; j < length && !voice.silent(); j += kBlock) {
    voice.add(out.data() + j, std::min(kBlock, length - j), hz * vibrato.at(j));
  }
}

// A piece plays the same notes again and again: each note (pitch, length, velocity) is drawn once
// and laid down wherever it plays. A note sounds the same each time, noise and drums included.
void renderTrack(const MusicTrack& track, double stepSamples, size_t loopLength, int rate,
                 std::vector<float>& out) {
  const std::vector<int>& notes = track.notes;
  std::map<std::tuple<int, size_t, float>, std::vector<float>> drawn;
  for (size_t i = 0; i < notes.size(); ++i) {
    if (notes[i] < 0) continue;
    size_t end = i + 1;
    while (end < notes.size() && notes[end] == kNoteHold) ++end;
    const auto start = static_cast<size_t>(static_cast<double>(i) * stepSamples);
    if (start >= loopLength) continue;
    const bool drum = track.tone.wave == Waveform::Drum;
    // Tonal notes end with the loop; drums ring on past it.
    const size_t length =
        drum ? 0
             : std::min(static_cast<size_t>(static_cast<double>(end - i) * stepSamples + 0.5),
                        loopLength - start);
    std::vector<float>& samples = drawn[{notes[i], length, velocityAt(track, i)}];
    if (samples.empty()) {
      if (drum) {
        samples.assign(static_cast<size_t>(rate / 2), 0.0f);
        renderDrum(track.tone, notes[i], velocityAt(track, i), 0, rate,
                   static_cast<uint32_t>(notes[i]) * 7919u + 7, samples);
      } else {
        renderNote(track, i, length, rate, samples);
      }
    }
    const size_t count = std::min(samples.size(), out.size() - start);
    for (size_t j = 0; j < count; ++j) out[start + j] += samples[j];
  }
}

// The mix is drawn with room after the loop's end; what rings on there (drums) is laid over the
// start, so a loop's last sample runs into its first.
void renderMusic(const SoundPreset& p, int rate, std::vector<float>& out) {
  const size_t loop = out.size();
  const double stepSamples = p.stepBeats * 60.0 / p.tempo * rate;
  out.resize(loop + static_cast<size_t>(rate / 2), 0.0f);
  for (const MusicTrack& t : p.tracks) renderTrack(t, stepSamples, loop, rate, out);
  const bool wraps = p.loops();
  for (size_t i = loop; i < out.size(); ++i)
    if (wraps && i - loop < loop) out[i - loop] += out[i];
  if (!wraps) {
    // Played once: the tail is kept, then trimmed where it has died away.
    size_t end = out.size();
    while (end > loop && std::abs(out[end - 1]) < 1e-4f) --end;
    out.resize(end);
    return;
  }
  out.resize(loop);
}

// To the class's loudness, then down again if that would pass the peak limit: turned down, never clipped.
std::vector<int16_t> toPcm(std::vector<float>& mix, SoundClass soundClass, int rate) {
  float peak = 0.0f;
  for (float& s : mix) {
    if (!std::isfinite(s)) s = 0.0f;  // only a hand-made preset with NaN in it gets here
    peak = std::max(peak, std::abs(s));
  }
  const float loudness = activeRmsDb(mix.data(), mix.size(), rate);
  float gain = peak > 0.0f ? std::pow(10.0f, (classLoudnessDb(soundClass) - loudness) / 20.0f) : 0.0f;
  if (peak * gain > kSynthPeak) gain = kSynthPeak / peak;
  gain *= 32767.0f;
  std::vector<int16_t> pcm(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    float v = mix[i] * gain;
    pcm[i] = static_cast<int16_t>(v + (v < 0.0f ? -0.5f : 0.5f));  // lround is a slow library call
  }
  return pcm;
}

ToneShape sane(ToneShape t) {
  t.duty = kDuty.clamp(t.duty);
  t.volume = kUnit.clamp(t.volume);
  t.attack = kAttack.clamp(t.attack);
  t.decay = kDecay.clamp(t.decay);
  t.sustain = kUnit.clamp(t.sustain);
  t.vibratoHz = kVibratoHz.clamp(t.vibratoHz);
  t.vibratoSemitones = kVibratoDepth.clamp(t.vibratoSemitones);
  t.lowpassHz = kLowpass.clamp(t.lowpassHz);
  return t;
}

// A preset built in code gets the same limits as a parsed one.
SoundPreset sane(const SoundPreset& p) {
  SoundPreset s = p;
  s.tone = sane(p.tone);
  if (s.tone.wave == Waveform::Drum) s.tone.wave = Waveform::Square;  // an effect has no drum kit
  s.startHz = kHz.clamp(p.startHz);
  s.endHz = kHz.clamp(p.endHz);
  s.duration = kDuration.clamp(p.duration);
  for (float& a : s.arpeggio) a = kArp.clamp(a);
  s.arpStep = kArpStep.clamp(p.arpStep);
  s.tempo = kTempo.clamp(p.tempo);
  s.stepBeats = kStep.clamp(p.stepBeats);
  for (MusicTrack& t : s.tracks) {
    t.tone = sane(t.tone);
    for (int& n : t.notes) n = n < 0 ? (n == kNoteHold ? kNoteHold : kNoteRest) : std::min(n, 127);
    for (float& v : t.velocity) v = kUnit.clamp(v);
  }
  return s;
}

}  // namespace

std::vector<int16_t> synthesize(const SoundPreset& raw, int sampleRate) {
  if (sampleRate < 8000 || sampleRate > 96000) return {};
  const SoundPreset preset = sane(raw);
  auto n = static_cast<size_t>(std::lround(presetSeconds(preset) * static_cast<float>(sampleRate)));
  if (n == 0) return {};
  std::vector<float> mix;
  mix.reserve(n + (preset.isMusic() ? static_cast<size_t>(sampleRate / 2) : 0));  // a loop's ring-on
  mix.assign(n, 0.0f);
  if (preset.isMusic()) {
    renderMusic(preset, sampleRate, mix);
  } else {
    renderEffect(preset, sampleRate, mix);
  }
  return toPcm(mix, preset.loudnessClass(), sampleRate);
}

}  // namespace sky
