// skyhop: the game. Without arguments it opens the window; --driver runs headless for tests and tools.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "app/driver.h"
#include "app/session.h"
#include "app/setup.h"
#include "app/signals.h"
#include "content/scenes.h"

namespace {

const char* kHelp =
    "Usage: skyhop [options]\n"
    "  --scene N             start in the scene with build index N (0 menu, 1 run, 2 tutorial, 3 showcase)\n"
    "  --size WxH            window size in pixels (default 540x960)\n"
    "  --fullscreen          start in full screen (F11 toggles)\n"
    "  --safe-area X,Y,W,H   simulate a safe area (pixels, origin bottom left)\n"
    "  --seed N              seed the random source (the same seed builds the same level)\n"
    "  --language NAME       device language: French, English, Spanish, German or any other word\n"
    "  --platform NAME       running platform: desktop, windows-desktop or phone\n"
    "  --data-dir DIR        keep the settings file in DIR instead of the user's data folder\n"
    "  --headless            run without a window or sound\n"
    "  --frames N            run N frames headless (no window), then quit\n"
    "  --screenshot FILE     headless: after the frames, write the last frame as a PNG\n"
    "  --driver              headless, commands on standard input, JSON answers on standard output\n"
    "  --autoplay            the bot plays; in the window a key or touch takes over\n"
    "  --record FILE         record the run (start, settings, each frame's time and input) to FILE\n"
    "  --replay FILE         play a recording back, in the window or headless with --frames\n"
    "  --help                this text\n";

bool parseInt(const char* s, int& out) {
  auto r = std::from_chars(s, s + std::strlen(s), out);
  return r.ec == std::errc() && *r.ptr == '\0';
}

// Parses the command line; false with a message on standard error for a wrong flag.
bool parseOptions(int argc, char** argv, sky::Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* flag) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "skyhop: %s needs a value (see --help)\n", flag);
        return nullptr;
      }
      return argv[++i];
    };
    auto bad = [&](const char* flag, const char* v) {
      std::fprintf(stderr, "skyhop: %s does not take '%s' (see --help)\n", flag, v);
      return false;
    };
    if (a == "--help" || a == "-h") {
      o.showHelp = true;
    } else if (a == "--driver") {
      o.driver = o.headless = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--scene" || a == "--frames" || a == "--seed") {
      const char* v = value(a.c_str());
      int n = 0;
      if (!v) return false;
      if (!parseInt(v, n) || n < (a == "--frames" ? 0 : 0)) return bad(a.c_str(), v);
      if (a == "--scene")
        o.scene = n, o.sceneGiven = true;
      else if (a == "--frames")
        o.frames = n;
      else
        o.seed = uint32_t(n);
    } else if (a == "--size") {
      const char* v = value("--size");
      if (!v) return false;
      int w = 0, h = 0;
      if (std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 16384 || h > 16384)
        return bad("--size", v);
      o.width = w;
      o.height = h;
    } else if (a == "--safe-area") {
      const char* v = value("--safe-area");
      if (!v) return false;
      std::array<float, 4> r{};
      if (std::sscanf(v, "%f,%f,%f,%f", &r[0], &r[1], &r[2], &r[3]) != 4) return bad("--safe-area", v);
      for (float f : r)
        if (!std::isfinite(f) || f < 0) return bad("--safe-area", v);
      o.safeArea = r;
    } else if (a == "--language" || a == "--platform" || a == "--data-dir" || a == "--screenshot" ||
               a == "--record" || a == "--replay") {
      const char* v = value(a.c_str());
      if (!v) return false;
      if (*v == '\0') return bad(a.c_str(), v);
      if (a == "--language")
        o.language = v;
      else if (a == "--platform")
        o.platform = v;
      else if (a == "--data-dir")
        o.dataDir = v;
      else if (a == "--record")
        o.record = v;
      else if (a == "--replay")
        o.replay = v;
      else
        o.screenshot = v;
    } else {
      std::fprintf(stderr, "skyhop: unknown option '%s' (see --help)\n", a.c_str());
      return false;
    }
  }
  // The window's drawing size is at least its size in points, so an area inside the latter fits.
  if (o.safeArea) {
    const auto& r = *o.safeArea;
    if (r[0] + r[2] > float(o.width) || r[1] + r[3] > float(o.height)) {
      std::fprintf(stderr,
                   "skyhop: --safe-area %g,%g,%g,%g does not lie inside the %dx%d screen (see --help)\n",
                   double(r[0]), double(r[1]), double(r[2]), double(r[3]), o.width, o.height);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  sky::Options options;
  if (!parseOptions(argc, argv, options)) return 2;
  // A frame count or a screenshot asks for a headless run.
  if (options.frames >= 0 || !options.screenshot.empty()) options.headless = true;
  if (options.showHelp) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  std::optional<sky::Tape> replay;
  if (const std::string refused = sky::prepareSession(options, replay); !refused.empty()) {
    std::fprintf(stderr, "skyhop: %s\n", refused.c_str());
    return 2;
  }
  if (options.sceneGiven) {
    sky::SceneRegistry scenes;
    sky::registerScenes(scenes);
    if (!scenes.has(options.scene)) {
      std::fprintf(
          stderr,
          "skyhop: --scene %d: no scene has that build index (0 menu, 1 run, 2 tutorial, 3 showcase)\n",
          options.scene);
      return 2;
    }
  }
  // Before the app starts SDL, whose own handlers then stay out of the way.
  sky::catchQuitSignals();
  auto app = sky::makeApp(options, options.headless);
  if (!app) return 2;
  if (options.driver) {
    sky::Driver driver(*app);
    const int rc = driver.run(std::cin, std::cout);
    app->engine->store().close();
    return rc;
  }
  sky::Session session(*app, std::move(replay));
  return options.headless ? session.headless() : session.window();
}
