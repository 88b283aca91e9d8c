// Renders every .sfx preset of a folder to WAV files and prints the synthesis time, so that a sound
// can be listened to (or measured with sox) and the start-up cost checked.
// Usage: sky_sfx_render SOUND_DIR OUT_DIR [SAMPLE_RATE]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/audio/synth.h"
#include "engine/audio/wav.h"

namespace fs = std::filesystem;

// Exits 0 when the folder was listed and each preset in it parsed, 1 when either failed, 2 on
// missing arguments. A preset that does not parse is reported and skipped; the others are still
// rendered.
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
  // With an error code the constructor does not throw on a folder it can't open: the loop then
  // runs zero times and ec, set afresh here, is left for the check at the end.
  for (const auto& entry : fs::directory_iterator(argv[1], ec)) {
    if (entry.path().extension() != ".sfx") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Started after the file is in memory, so disk time stays out of the figures. synthMs covers
    // parsing and synthesis; ms, which goes into the total, adds making the WAV.
    auto start = std::chrono::steady_clock::now();
    sky::SoundPreset preset;
    std::string error;
    if (!sky::parseSoundPreset(text.str(), preset, error)) {
      std::fprintf(stderr, "%s: %s\n", entry.path().c_str(), error.c_str());
      ++failures;
      continue;
    }
    std::vector<int16_t> samples = sky::synthesize(preset, rate);
    double synthMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::vector<uint8_t> wav = sky::makeWav(samples, rate);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    total += ms;
    fs::path out = fs::path(argv[2]) / (entry.path().stem().string() + ".wav");
    // The temporary stream is flushed and closed at the end of this statement.
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
    std::printf("%-12s %6.3f s  %7.2f ms (synthesis %.2f ms)\n", entry.path().stem().c_str(),
                sky::presetSeconds(preset), ms, synthMs);
  }
  if (ec) std::fprintf(stderr, "%s: %s\n", argv[1], ec.message().c_str());
  std::printf("all presets at %d Hz, parsed, synthesised and made WAV: %.2f ms\n", rate, total);
  return failures || ec ? 1 : 0;
}
