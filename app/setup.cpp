/*
 * Builds the app from the command line's options: the engine, its systems, the device, the
 * settings file and the scene list. The settings path comes from --data-dir or the user's data
 * folder; when neither is usable the store stays in memory. Loading a scene is a separate, later
 * step, so a caller can still change seed, screen, device or store in between, as a replay does.
 */
#include "app/setup.h"

#include <SDL.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/app_loop.h"
#include "content/scenes.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics.h"
#include "engine/platform/ads_local.h"
#include "engine/render/animator.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_system.h"
#include "game/ads/ads.h"

namespace sky {

namespace {

// Accepts an absolute path to an existing directory in which this user may create files; null and
// the empty string are refused.
bool usableFolder(const char* path) {
  struct stat st;
  return path && path[0] == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(path, W_OK | X_OK) == 0;
}

// The user's data folder by the XDG rules: XDG_DATA_HOME when it is an absolute path (a relative one
// is ignored), else ~/.local/share. Without a usable HOME, the home of the user's passwd entry.
std::filesystem::path dataHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!usableFolder(home)) {
    // getpwuid() returns null when the user has no passwd entry, as can happen in a container;
    // `own` then stays null and is refused below.
    const passwd* entry = ::getpwuid(::getuid());
    const char* own = entry ? entry->pw_dir : nullptr;
    if (!usableFolder(own)) {
      std::fprintf(stderr,
                   "skyhop: no usable home folder (HOME is %s, and the user's own is %s); the settings "
                   "are kept in memory only: give --data-dir to keep them\n",
                   home ? home : "not set", own ? own : "unknown");
      // An empty path travels through settingsPath() as "", and makeApp() then opens no settings
      // file.
      return {};
    }
    std::fprintf(stderr, "skyhop: HOME is %s; keeping the settings under %s, the user's own home\n",
                 home ? (home[0] ? home : "empty") : "not set", own);
    home = own;
  }
  return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace

// With --data-dir /tmp/a the file is /tmp/a/settings.txt, without a skyhop folder; with
// HOME=/home/u and no XDG_DATA_HOME it is /home/u/.local/share/skyhop/settings.txt.
std::string settingsPath(const Options& options) {
  if (!options.dataDir.empty()) return (std::filesystem::path(options.dataDir) / "settings.txt").string();
  const std::filesystem::path home = dataHome();
  if (home.empty()) return "";
  return (home / "skyhop" / "settings.txt").string();
}

void connectRenderer(RenderSystem& render) {
  // Objects without a 2D body yield no value, which leaves their position to the renderer.
  render.setInterpolator([](const GameObject& o, float alpha) -> std::optional<Vec3> {
    if (auto* body = o.get<Rigidbody2D>()) return body->interpolatedPosition(alpha);
    return std::nullopt;
  });
}

// Device and screen are set before the scene loads, so its objects start with the right values.
// When the platform decides the screen, as in the window, the app's own size and safe area are not
// applied. Returns the load's message, which callers treat as an error unless empty.
std::string App::load(int buildIndex) {
  Engine& e = *engine;
  e.device().setPlatform(platform);
  e.device().setLanguage(language);
  if (auto* render = e.system<RenderSystem>(); render && !screenOfPlatform) {
    render->setScreenSize(screenWidth, screenHeight);
    if (safeArea)
      render->screen().safeArea = {(*safeArea)[0], (*safeArea)[1], (*safeArea)[2], (*safeArea)[3]};
  }
  return e.loadSceneNow(buildIndex).message();
}

std::unique_ptr<App> makeApp(const Options& options, bool headless) {
  auto app = std::make_unique<App>();
  app->options = options;
  app->engine = std::make_unique<Engine>();
  Engine& e = *app->engine;
  // Without --seed the random source keeps the seed it was made with.
  if (options.seed) e.random().setSeed(*options.seed);
  // Callers must expect null: the device options could not be used.
  if (!chooseDevice(options, !headless, *app)) return nullptr;
  app->screenOfPlatform = !headless;
  if (headless) e.input().setSource(&app->scripted);
  // A replay without a data folder of its own keeps its settings in memory.
  if (options.replay.empty() || !options.dataDir.empty())
    if (const std::string file = settingsPath(options); !file.empty()) e.store().open(file, e.log());
  // Made before the renderer, which is built on this library.
  app->sprites = std::make_unique<SpriteLibrary>(defaultAssetDir(), e.log());
  e.addSystem(std::make_unique<Physics2D>());
  e.addSystem(std::make_unique<UiSystem>(e));
  e.addSystem(std::make_unique<AudioSystem>(e.log(), AudioConfig{defaultAssetDir() + "/sounds", !headless}));
  e.addSystem(std::make_unique<LocalAds>(e, gamePlacements()));
  e.setClipPlayer(playClipOn);
  if (headless) {
    // Without an offscreen renderer the run goes on with no render system, and a screenshot
    // request is answered with an error.
    if (auto render = RenderSystem::offscreen(*app->sprites, e.log(), app->screenWidth, app->screenHeight)) {
      render->setDrawEachFrame(false);
      // Must precede the move below, after which `render` is null.
      connectRenderer(*render);
      e.addSystem(std::move(render));
    }
  }
  registerScenes(e.scenes());
  return app;
}

}  // namespace sky
