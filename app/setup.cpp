#include "app/setup.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "content/scenes.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics.h"
#include "engine/platform/ads_local.h"
#include "engine/render/animator.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_system.h"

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

void connectRenderer(RenderSystem& render) {
  render.setInterpolator([](const GameObject& o, float alpha) -> std::optional<Vec3> {
    if (auto* body = o.get<Rigidbody2D>()) return body->interpolatedPosition(alpha);
    return std::nullopt;
  });
}

std::string App::load(int buildIndex) {
  Engine& e = *engine;
  e.device().setPlatform(platform);
  e.device().setLanguage(language);
  if (auto* render = e.system<RenderSystem>()) {
    render->setScreenSize(screenWidth, screenHeight);
    if (safeArea)
      render->screen().safeArea = {(*safeArea)[0], (*safeArea)[1], (*safeArea)[2], (*safeArea)[3]};
  }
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
  // A replay without a data folder of its own keeps its settings in memory.
  if (options.replay.empty() || !options.dataDir.empty()) e.store().open(settingsPath(options), e.log());
  app->sprites = std::make_unique<SpriteLibrary>(defaultAssetDir(), e.log());
  e.addSystem(std::make_unique<Physics2D>());
  e.addSystem(std::make_unique<UiSystem>(e));
  e.addSystem(std::make_unique<AudioSystem>(e.log(), AudioConfig{defaultAssetDir() + "/sounds", !headless}));
  e.addSystem(std::make_unique<LocalAds>(e));
  e.setClipPlayer(playClipOn);
  if (headless) {
    if (auto render = RenderSystem::offscreen(*app->sprites, e.log(), app->screenWidth, app->screenHeight)) {
      render->setDrawEachFrame(false);
      connectRenderer(*render);
      e.addSystem(std::move(render));
    }
  }
  registerScenes(e.scenes());
  return app;
}

}  // namespace sky
