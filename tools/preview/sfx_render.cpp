// Renders every .sfx preset of a folder to WAV files and prints, for each, its length, peak and
// loudness (RMS over its active part) beside its class's target, and the synthesis time, so that a
// sound can be listened to (or measured with sox), the mix checked and the start-up cost seen.
// Usage: sky_sfx_render SOUND_DIR OUT_DIR [SAMPLE_RATE]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/synth.h"
#include "engine/audio/wav.h"

namespace fs = std::filesystem;

namespace {
const char* className(sky::SoundClass c) {
  switch (c) {
    case sky::SoundClass::Interface:
      return "interface";
    case sky::SoundClass::Music:
      return "music";
    default:
      return "effect";
  }
}

double peakDb(const std::vector<int16_t>& s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return 20.0 * std::log10(std::max(peak, 1) / 32768.0);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOUND_DIR OUT_DIR [SAMPLE_RATE]\n", argv[0]);
    return 2;
  }
  int rate = argc > 3 ? std::atoi(argv[3]) : 44100;
  std::error_code ec;
  fs::create_directories(argv[2], ec);
  double total = 0.0;
  int failures = 0;
  std::vector<fs::path> files;
  // With `ec` passed, a folder that can't be opened yields no entries instead of an exception; the
  // table then has no rows, and the error is printed after it and makes the exit status 1.
  for (const auto& entry : fs::directory_iterator(argv[1], ec))
    if (entry.path().extension() == ".sfx") files.push_back(entry.path());
  // Directory iteration has no set order; sorting by path keeps the rows comparable from run to
  // run.
  std::sort(files.begin(), files.end());
  std::printf("%-20s %9s %-9s %8s %8s %7s %9s\n", "preset", "length", "class", "peak", "loudness", "target",
              "time");
  for (const fs::path& path : files) {
    const fs::directory_entry entry(path);
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The clock starts once the text is in memory, so both times below include parsing and neither
    // includes reading the file.
    auto start = std::chrono::steady_clock::now();
    sky::SoundPreset preset;
    std::string error;
    if (!sky::parseSoundPreset(text.str(), preset, error)) {
      std::fprintf(stderr, "%s: %s\n", entry.path().c_str(), error.c_str());
      // A preset that doesn't parse gets no row and no WAV, but the others are still rendered; the
      // count makes the exit status 1.
      ++failures;
      continue;
    }
    std::vector<int16_t> samples = sky::synthesize(preset, rate);
    double synthMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::vector<uint8_t> wav = sky::makeWav(samples, rate);
    // Taken after the WAV bytes are built but before they are written, so `total` leaves out the
    // disk.
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    total += ms;
    fs::path out = fs::path(argv[2]) / (entry.path().stem().string() + ".wav");
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
    const sky::SoundClass c = preset.loudnessClass();
    std::printf("%-20s %7.3f s %-9s %4.1f dB %5.1f dB %4.0f dB %6.2f ms (synthesis %.2f ms)\n",
                entry.path().stem().c_str(), static_cast<double>(samples.size()) / rate, className(c),
                peakDb(samples), sky::activeRmsDb(samples.data(), samples.size(), rate),
                sky::classLoudnessDb(c), ms, synthMs);
  }
  if (ec) std::fprintf(stderr, "%s: %s\n", argv[1], ec.message().c_str());
  std::printf("all presets at %d Hz, parsed, synthesised and made WAV: %.2f ms\n", rate, total);
  return failures || ec ? 1 : 0;
}
