/*
 * Turns the text of a sound preset into 16-bit samples. The parser fills a `SoundPreset` line by
 * line, clamping numbers and stopping at the first error. `synthesize` clamps again, sizes a
 * zeroed float buffer from the preset's length and lets voices add themselves to it, one for an
 * effect or one per note for music; `toPcm` then sets the level. Noise is seeded from the preset
 * or the note's position, so a preset gives the same samples on each render.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "engine/platform/compat.h"

namespace sky {

// ---------------------------------------------------------------------------------------------------
// Parsing

namespace {

constexpr size_t kMaxText = 256 * 1024;
constexpr size_t kMaxArpeggio = 16;
constexpr size_t kMaxTracks = 8;
constexpr size_t kMaxNotes = 4096;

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

// `run` hands each line to `musicKey`, which passes what it does not take to `toneKey` or
// `effectKey`. Methods returning bool give false once `fail` has set `message_`, and that ends the
// run. `out_` is written along the way, so it may be half filled after an error.
class Parser {
 public:
  explicit Parser(SoundPreset& out) : out_(out) {}

  bool run(std::string_view text, std::string& error);

 private:
  bool toneKey(const Tokens& t, ToneShape& tone);
  bool effectKey(const Tokens& t);
  bool musicKey(const Tokens& t);
  bool number(std::string_view word, Range range, float& value);
  bool args(const Tokens& t, size_t minArgs, size_t maxArgs);
  bool numbers(const Tokens& t, Range range, std::vector<float>& values);
  bool note(std::string_view word, int& value);
  bool fail(std::string message);

  SoundPreset& out_;
  MusicTrack* track() { return out_.tracks.empty() ? nullptr : &out_.tracks.back(); }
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

// Note names: C4, F#3, Bb5; '.' is a rest, '-' holds the previous note, '|' marks a bar.
bool Parser::note(std::string_view word, int& value) {
  if (word == "." || word == "-") {
    value = word == "." ? kNoteRest : kNoteHold;
    return true;
  }
  static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  // Clearing bit 0x20 turns an ASCII lower-case letter into its capital, so "c4" reads as "C4".
  char letter = word.empty() ? '?' : static_cast<char>(word[0] & ~0x20);
  if (letter < 'A' || letter > 'G' || word.size() < 2)
    return fail("'" + std::string(word) + "' is not a note");
  int semi = kSemis[letter - 'A'];
  size_t i = 1;
  // Only the second character can be an accidental, so "bb5" is B flat and "b5" plain B.
  if (word[i] == '#')
    semi += 1, ++i;
  else if (word[i] == 'b')
    semi -= 1, ++i;
  int octave = 0;
  auto [end, ec] = std::from_chars(word.data() + i, word.data() + word.size(), octave);
  if (i == word.size() || ec != std::errc() || end != word.data() + word.size()) {
    return fail("'" + std::string(word) + "' is not a note");
  }
  // C4 is 12 * 5 + 0 = 60 and F#3 is 12 * 4 + 6 = 54. Cb4 gives 59, the B below, without special
  // care. A signed octave is read too: C-1 is 0.
  int midi = 12 * (octave + 1) + semi;
  if (midi < 0 || midi > 127) return fail("note '" + std::string(word) + "' is out of range");
  value = midi;
  return true;
}

bool Parser::toneKey(const Tokens& t, ToneShape& tone) {
  std::string_view key = t[0];
  if (key == "wave") {
    if (!args(t, 1, 1)) return false;
    static constexpr std::pair<std::string_view, Waveform> kWaves[] = {{"square", Waveform::Square},
                                                                       {"triangle", Waveform::Triangle},
                                                                       {"sine", Waveform::Sine},
                                                                       {"saw", Waveform::Saw},
                                                                       {"noise", Waveform::Noise}};
    for (auto [name, wave] : kWaves) {
      if (t[1] == name) {
        tone.wave = wave;
        return true;
      }
    }
    return fail("unknown wave '" + std::string(t[1]) + "' (square, triangle, sine, saw, noise)");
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

// The order of lines decides where a setting goes. Tone settings after a 'track' line shape that
// track; before the first one they reach the preset's own tone, whose volume becomes the master
// volume of the music.
bool Parser::musicKey(const Tokens& t) {
  std::string_view key = t[0];
  if (key == "tempo") return args(t, 1, 1) && number(t[1], kTempo, out_.tempo);
  if (key == "step") return args(t, 1, 1) && number(t[1], kStep, out_.stepBeats);
  if (key == "track") {
    if (!args(t, 1, 1)) return false;
    if (out_.tracks.size() >= kMaxTracks) return fail("more than " + std::to_string(kMaxTracks) + " tracks");
    // A track begins with the default tone, not with that of the preset or of the track before.
    out_.tracks.push_back(MusicTrack{std::string(t[1]), ToneShape{}, {}});
    return true;
  }
  if (key == "notes") {
    MusicTrack* tr = track();
    if (!tr) return fail("'notes' before any 'track'");
    for (size_t i = 1; i < t.size(); ++i) {
      if (t[i] == "|") continue;
      int n = 0;
      if (!note(t[i], n)) return false;
      if (tr->notes.size() >= kMaxNotes) return fail("track '" + tr->name + "' has too many notes");
      tr->notes.push_back(n);
    }
    return true;
  }
  if (MusicTrack* tr = track()) {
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

// MIDI note 69 is A4 at 440 Hz; note 60 is nine semitones lower, 440 * 2^(-0.75), about 261.6 Hz.
float midiHz(int note) { return 440.0f * semitones(static_cast<float>(note - 69)); }

// One voice playing for `length` samples: wave, envelope, low-pass, and a linear fade over the last
// `fade` samples so that it ends at silence. The caller sets the pitch block by block.
class Voice {
 public:
  Voice(const ToneShape& tone, int sampleRate, uint32_t seed, size_t length, size_t fade)
      : tone_(tone), invRate_(1.0f / static_cast<float>(sampleRate)), length_(length) {
    float rate = static_cast<float>(sampleRate);
    noise_.state = seed ? seed : 1;
    held_ = noise_.next();
    // Coefficient of a one-pole filter, 1 - e^(-2 pi f / rate): 1000 Hz at 44100 gives about
    // 0.133, the share of the gap to the input closed per sample. 0 leaves the filter off.
    if (tone.lowpassHz > 0.0f)
      lowpass_ = 1.0f - std::exp(static_cast<float>(-kTwoPi) * tone.lowpassHz / rate);
    // At least a millisecond each way: a sudden jump in level is a click.
    attackStep_ = 1.0f / (std::max(tone.attack, 0.001f) * rate);
    // The drop from 1 to sustain is spread over the decay time: sustain 0.5 and 0.1 s at 44100
    // fall by 0.5 / 4410 per sample.
    decayStep_ = (1.0f - tone.sustain) / (std::max(tone.decay, 0.001f) * rate);
    // Kept from 1 to `length`, so the division below is finite. For an empty voice the fade is 1,
    // and the min on the next line stops the unsigned subtraction from wrapping.
    fade = std::clamp<size_t>(fade, 1, std::max<size_t>(length, 1));
    releaseAt_ = length - std::min(fade, length);
    invFade_ = 1.0f / static_cast<float>(fade);
  }

  // A new note: the envelope climbs again from where it is, and the phase carries on, so neither
  // the level nor the wave jumps.
  void trigger() { rising_ = true; }

  // Decayed to nothing with no sustain: the rest of the note need not be rendered.
  bool silent() const { return !rising_ && env_ <= 0.0f; }

  // Adds the next `n` samples at `hz` to `out`. State lives in locals: this is the hot loop.
  void add(float* out, size_t n, float hz) {
    float inc = hz * invRate_, phase = phase_, held = held_, env = env_, filtered = filtered_;
    bool rising = rising_;
    const float vol = tone_.volume, sustain = tone_.sustain, duty = tone_.duty;
    for (size_t i = 0; i < n; ++i, ++age_) {
      float v = 0.0f;
      switch (tone_.wave) {
        case Waveform::Square:
          v = phase < duty ? 1.0f : -1.0f;
          break;
        case Waveform::Triangle:
          v = phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
          break;
        case Waveform::Sine:
          v = static_cast<float>(std::sin(kTwoPi * phase));
          break;
        case Waveform::Saw:
          v = 2.0f * phase - 1.0f;
          break;
        case Waveform::Noise:
          v = held;
          break;
      }
      phase += inc;
      if (phase >= 1.0f) {
        // floor rather than minus 1, since a high pitch at a low sample rate can advance by more
        // than one period per sample.
        phase -= std::floor(phase);
        held = noise_.next();  // noise holds one random value per period: its "pitch"
      }
      // Taken before the step, so the first sample has level 0 and the wave starts without a jump.
      float level = env;
      if (rising) {
        env += attackStep_;
        if (env >= 1.0f) env = 1.0f, rising = false;
      } else if (env > sustain) {
        // The max lands exactly on `sustain`; with sustain 0 that is what lets `silent` become
        // true.
        env = std::max(sustain, env - decayStep_);
      }
      // For length 100 and fade 10 the factor is 1 at sample 90 and 0.1 at sample 99. The min
      // keeps the unsigned difference from wrapping past the end, where the factor is 0.
      if (age_ >= releaseAt_) level *= static_cast<float>(length_ - std::min(age_, length_)) * invFade_;
      float o = v * level * vol;
      if (lowpass_ > 0.0f) o = filtered += (o - filtered) * lowpass_;
      out[i] += o;
    }
    phase_ = phase, held_ = held, env_ = env, filtered_ = filtered, rising_ = rising;
  }

 private:
  ToneShape tone_;
  float invRate_ = 1.0f / 44100.0f;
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

void renderNote(const MusicTrack& track, int note, size_t start, size_t length, int rate,
                std::vector<float>& out) {
  // Needs `start` below out.size(), which `renderTrack` checks; otherwise the subtraction would
  // wrap. A note that runs past the buffer is shortened and fades at the cut.
  length = std::min(length, out.size() - start);
  size_t fade = std::min<size_t>(length / 3 + 1, static_cast<size_t>(0.03f * static_cast<float>(rate)));
  // The start position seeds the noise, so notes at different places can differ while renders stay
  // repeatable.
  Voice voice(track.tone, rate, static_cast<uint32_t>(start * 2654435761u + 1), length, fade);
  Vibrato vibrato(track.tone, rate);
  float hz = midiHz(note);
  for (size_t i = 0; i < length && !voice.silent(); i += kBlock) {
    voice.add(out.data() + start + i, std::min(kBlock, length - i), hz * vibrato.at(i));
  }
}

void renderTrack(const MusicTrack& track, double stepSamples, int rate, std::vector<float>& out) {
  const std::vector<int>& notes = track.notes;
  for (size_t i = 0; i < notes.size(); ++i) {
    // Rests are skipped, and so are holds: one after a note was counted into its length by the
    // scan below, and one with no note before it is silence.
    if (notes[i] < 0) continue;
    size_t end = i + 1;
    while (end < notes.size() && notes[end] == kNoteHold) ++end;
    // Both ends come from the step index, not from a running sum, so rounding does not build up
    // and a note stops on the sample where the next step starts.
    auto start = static_cast<size_t>(static_cast<double>(i) * stepSamples);
    auto stop = static_cast<size_t>(static_cast<double>(end) * stepSamples);
    if (start < out.size()) renderNote(track, notes[i], start, stop - start, rate, out);
  }
}

void renderMusic(const SoundPreset& p, int rate, std::vector<float>& out) {
  double stepSamples = p.stepBeats * 60.0 / p.tempo * rate;
  for (const MusicTrack& t : p.tracks) renderTrack(t, stepSamples, rate, out);
}

// Works in place on `mix`. Once peak * master passes `kSynthPeak` the gain becomes kSynthPeak /
// peak, which puts the loudest sample at that limit; quieter mixes are not raised. For silence the
// peak is 0 and the division is not reached.
std::vector<int16_t> toPcm(std::vector<float>& mix, float master) {
  float peak = 0.0f;
  for (float& s : mix) {
    if (!std::isfinite(s)) s = 0.0f;  // only a hand-made preset with NaN in it gets here
    peak = std::max(peak, std::abs(s));
  }
  // Volume 1 is the loudest a preset may be; a louder mix is turned down, never clipped.
  float gain = master * (peak * master > kSynthPeak ? kSynthPeak / (peak * master) : 1.0f) * 32767.0f;
  std::vector<int16_t> pcm(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    float v = mix[i] * gain;
    // The cast drops the fraction, so half is added away from zero: 2.6 becomes 3 and -2.6 becomes
    // -3.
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
  s.startHz = kHz.clamp(p.startHz);
  s.endHz = kHz.clamp(p.endHz);
  s.duration = kDuration.clamp(p.duration);
  for (float& a : s.arpeggio) a = kArp.clamp(a);
  s.arpStep = kArpStep.clamp(p.arpStep);
  s.tempo = kTempo.clamp(p.tempo);
  s.stepBeats = kStep.clamp(p.stepBeats);
  for (MusicTrack& t : s.tracks) {
    t.tone = sane(t.tone);
    // Negative notes other than a hold become rests; those above 127 are lowered to it.
    for (int& n : t.notes) n = n < 0 ? (n == kNoteHold ? kNoteHold : kNoteRest) : std::min(n, 127);
  }
  return s;
}

}  // namespace

std::vector<int16_t> synthesize(const SoundPreset& raw, int sampleRate) {
  if (sampleRate < 8000 || sampleRate > 96000) return {};
  // Clamping comes first because the renderers divide by the tempo and by the start pitch, and
  // neither can be 0 afterwards.
  const SoundPreset preset = sane(raw);
  auto n = static_cast<size_t>(std::lround(presetSeconds(preset) * static_cast<float>(sampleRate)));
  if (n == 0) return {};
  std::vector<float> mix(n, 0.0f);
  if (preset.isMusic()) {
    renderMusic(preset, sampleRate, mix);
  } else {
    renderEffect(preset, sampleRate, mix);
  }
  // The music's top-level volume is its master volume; an effect's is its voice's.
  return toPcm(mix, kSynthPeak * (preset.isMusic() ? preset.tone.volume : 1.0f));
}

}  // namespace sky
