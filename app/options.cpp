/*
 * Binds the game's flags to the fields of one Options, parses them, and then settles what depends
 * on several flags together. Parsing and help text both use the table built by gameFlags(), so
 * they cannot drift apart. That table keeps references to the Options it was given, which must
 * outlive it.
 */
#include "app/options.h"

#include <cstdio>
#include <limits>

#include "app/flags.h"

namespace sky {

namespace {

constexpr int kMaxInt = std::numeric_limits<int>::max();

// "540x960": two whole numbers from 64 to 16384.
bool readSize(std::string_view text, Options& o) {
  const auto parts = splitAt(text, 'x');
  int w = 0, h = 0;
  // The part count is tested first, so "540" and "540x960x2" are refused before parts[1] is read.
  // `o` is written only after both numbers pass.
  if (parts.size() != 2 || !readWhole(parts[0], w) || !readWhole(parts[1], h)) return false;
  if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
  o.width = w, o.height = h;
  return true;
}

// "X,Y,W,H": four finite, non-negative numbers.
bool readSafeArea(std::string_view text, Options& o) {
  const auto parts = splitAt(text, ',');
  std::array<float, 4> r{};
  if (parts.size() != r.size()) return false;
  for (size_t i = 0; i < r.size(); ++i)
    if (!readWhole(parts[i], r[i]) || r[i] < 0) return false;
  o.safeArea = r;
  return true;
}

Flags gameFlags(Options& o) {
  Flags f("skyhop", "Usage: skyhop [options]");
  // The flag takes any non-negative index; main() checks that the scene exists. sceneGiven tells
  // "--scene 0" from no flag at all, since both leave the index at 0.
  f.integer("--scene", "N", "start in the scene with build index N (0 menu, 1 run, 2 tutorial, 3 showcase)",
            o.scene, 0, kMaxInt)
      .seen([&o] { o.sceneGiven = true; });
  f.custom("--size", "WxH", "window size in pixels (default 540x960)",
           [&o](std::string_view t) { return readSize(t, o); });
  f.on("--fullscreen", "start in full screen (F11 toggles)", o.fullscreen);
  f.custom("--safe-area", "X,Y,W,H", "simulate a safe area (pixels, origin bottom left)",
           [&o](std::string_view t) { return readSafeArea(t, o); });
  f.custom("--seed", "N", "seed the random source (the same seed builds the same level)",
           [&o](std::string_view t) {
             uint32_t seed = 0;
             // The seed is stored only if the whole text reads as a number. The comma expression
             // then yields true, so a seed of 0 is accepted as well.
             return readWhole(t, seed) && (o.seed = seed, true);
           });
  f.text("--language", "NAME", "device language: French, English, Spanish, German or any other word",
         o.language);
  f.text("--platform", "NAME", "running platform: desktop, windows-desktop or phone", o.platform);
  f.text("--data-dir", "DIR", "keep the settings file in DIR instead of the user's data folder", o.dataDir);
  f.on("--headless", "run without a window or sound", o.headless);
  f.integer("--frames", "N", "run N frames headless (no window), then quit", o.frames, 0, kMaxInt);
  f.text("--screenshot", "FILE", "headless: after the frames, write the last frame as a PNG", o.screenshot);
  f.on("--driver", "headless, commands on standard input, JSON answers on standard output", o.driver);
  f.on("--autoplay", "the bot plays; in the window a key or touch takes over", o.autoplay);
  f.text("--record", "FILE", "record the run (start, settings, each frame's time and input) to FILE",
         o.record);
  f.text("--replay", "FILE", "play a recording back, in the window or headless with --frames", o.replay);
  return f;
}

}  // namespace

bool parseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
  Flags flags = gameFlags(o);
  if (!flags.parse(argc, argv)) {
    error = flags.error();
    return false;
  }
  o.showHelp = flags.helpAsked();
  // The default of -1 means no frame count was given, so even "--frames 0" makes the run headless.
  if (o.driver || o.frames >= 0 || !o.screenshot.empty()) o.headless = true;
  // The window's drawing size is at least its size in points, so an area inside the latter fits.
  if (o.safeArea) {
    const auto& r = *o.safeArea;
    // Tested after parsing because --size may follow --safe-area. With 540x960, 0,40,540,900 fits
    // (40 + 900 = 940), while 0,100,540,900 is refused (1000 > 960).
    if (r[0] + r[2] > float(o.width) || r[1] + r[3] > float(o.height)) {
      char line[200];
      std::snprintf(line, sizeof line,
                    "skyhop: --safe-area %g,%g,%g,%g does not lie inside the %dx%d screen (see --help)",
                    double(r[0]), double(r[1]), double(r[2]), double(r[3]), o.width, o.height);
      error = line;
      return false;
    }
  }
  return true;
}

std::string optionsHelp() {
  // A throwaway Options for the table to bind to; nothing is parsed into it.
  Options o;
  return gameFlags(o).help();
}

}  // namespace sky
