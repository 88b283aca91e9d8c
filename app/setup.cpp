#include "app/setup.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "content/scenes.h"

namespace sky {

std::string settingsPath(const Options& options) {
  std::filesystem::path dir = options.dataDir;
  if (dir.empty()) {
    // The user's data folder (XDG_DATA_HOME or ~/.local/share on Linux); SDL creates it.
    if (char* pref = SDL_GetPrefPath("", "skyhop")) {
      dir = pref;
      SDL_free(pref);
    } else {
      dir = ".";
    }
  }
  return (dir / "settings.txt").string();
}

std::string App::load(int buildIndex) {
  Engine& e = *engine;
  e.device().setPlatform(platform);
  e.device().setLanguage(language);
  try {
    e.loadSceneNow(buildIndex);
  } catch (const SceneError& err) {
    return err.what();
  }
  return "";
}

std::unique_ptr<App> makeApp(const Options& options, bool headless) {
  auto app = std::make_unique<App>();
  app->options = options;
  app->engine = std::make_unique<Engine>();
  Engine& e = *app->engine;
  if (options.seed) e.random().setSeed(*options.seed);
  if (!options.language.empty()) app->language = languageFromName(options.language);
  if (!options.platform.empty() && !platformFromName(options.platform, app->platform)) {
    std::fprintf(stderr, "skyhop: unknown platform '%s' (desktop, windows-desktop or phone)\n",
                 options.platform.c_str());
    return nullptr;
  }
  if (headless) e.input().setSource(&app->scripted);
  e.store().open(settingsPath(options), e.log());
  registerScenes(e.scenes());
  return app;
}

}  // namespace sky
