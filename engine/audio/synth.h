#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Sound effects and music are described by small text presets and rendered to samples at start-up,
// so the game ships no recorded audio. No SDL here: the audio sources load the result as a WAV.

namespace sky {

// Square, saw, triangle and noise are band-limited: their edges are drawn with a windowed-sinc
// correction, so no partial folds back over half the sample rate. Drum plays a kit on its notes.
enum class Waveform { Square, Triangle, Sine, Saw, Noise, Drum };

/// How loud a sound is meant to be in the mix. Every preset is rendered to its class's loudness
/// (RMS over its active part), so the game's sounds are balanced by class, not one by one.
enum class SoundClass { Auto, Effect, Interface, Music };  // Auto: music if it has tracks, else effect

/// Loudness of each class in dBFS (RMS over the active part): music sits 8 dB under the effects.
float classLoudnessDb(SoundClass c);

/// How one voice sounds: its wave and its loudness envelope.
struct ToneShape {
  Waveform wave = Waveform::Square;
  float duty = 0.5f;              // square only: share of the period spent high
  float volume = 1.0f;            // 0..1
  float attack = 0.005f;          // seconds of linear rise
  float decay = 0.1f;             // seconds from full level down to `sustain`
  float sustain = 0.0f;           // level held after the decay, 0..1
  float vibratoHz = 0.0f;         // pitch wobble rate
  float vibratoSemitones = 0.0f;  // pitch wobble depth
  float lowpassHz = 0.0f;         // one-pole low-pass to soften the wave; 0 = off
};

/// A music note value: a MIDI note number, or one of these.
inline constexpr int kNoteRest = -1;  // silence for one step
inline constexpr int kNoteHold = -2;  // the previous note lasts one step longer
/// The notes a drum track plays (`k`, `s`, `h`, `o` in a preset).
inline constexpr int kDrumKick = 36, kDrumSnare = 38, kDrumHat = 42, kDrumOpenHat = 46;

/// One voice of a music preset, playing one note per step.
struct MusicTrack {
  std::string name;
  ToneShape tone;
  std::vector<int> notes;
  std::vector<float> velocity;  // per note, 0..1; empty or shorter: the rest play at 1
};

/// A parsed preset: an effect (one swept voice) or, when it has tracks, a music loop.
struct SoundPreset {
  ToneShape tone;  // the effect's voice; for music only its volume counts, as the master volume
  float startHz = 440.0f;
  float endHz = 440.0f;  // the pitch slides from start to end over the duration
  float duration = 0.2f;
  std::vector<float> arpeggio;  // semitone steps over the slide, one per `arpStep`, the last one held
  float arpStep = 0.05f;
  uint32_t seed = 1;  // noise is repeatable
  float tempo = 120.0f;
  float stepBeats = 0.5f;  // length of one music step in beats
  std::vector<MusicTrack> tracks;
  SoundClass soundClass = SoundClass::Auto;

  bool isMusic() const { return !tracks.empty(); }
  /// The class, with Auto resolved.
  SoundClass loudnessClass() const;
  /// Music loops for ever; a sting written with tracks but of another class plays once.
  bool loops() const { return loudnessClass() == SoundClass::Music; }
};

/// Loudest sample any preset renders to, as a share of full scale (a little under -3 dBFS).
inline constexpr float kSynthPeak = 0.70f;
/// Longest effect; only music may run longer.
inline constexpr float kMaxEffectSeconds = 1.0f;
/// Longest music loop.
inline constexpr float kMaxMusicSeconds = 120.0f;

/// Parses the text of a `.sfx` preset (format in assets/README.md). On success fills `out` and returns
/// true; out-of-range numbers are clamped to sane limits. On bad input returns false with a one-line
/// reason and its line number in `error`; `out` then holds only what was read so far: do not play it.
bool parseSoundPreset(std::string_view text, SoundPreset& out, std::string& error);

/// Length of what `synthesize` renders for this preset, in seconds.
float presetSeconds(const SoundPreset& preset);

/// Renders the preset as mono 16-bit samples at `sampleRate` (8000..96000, else nothing is returned).
/// A preset built in code is held to the parser's limits too (NaN included). The result is at its
/// class's loudness unless that would take it over kSynthPeak: it never exceeds kSynthPeak. An effect
/// starts and ends at silence; a loop's end runs on into its start, so it joins without a click.
/// Repeatable: the same preset gives the same samples.
std::vector<int16_t> synthesize(const SoundPreset& preset, int sampleRate);

/// RMS of the active part in dBFS: the mean power of the 10 ms blocks within 20 dB of the loudest
/// block, so neither silence nor a quiet tail pulls a short sound's figure down. -120 for silence.
float activeRmsDb(const int16_t* samples, size_t count, int sampleRate);
float activeRmsDb(const float* samples, size_t count, int sampleRate);  // full scale = 1

}  // namespace sky
