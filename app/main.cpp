// skyhop: the game. Without arguments it opens the window; --driver runs headless for tests and tools.
#include <cstdio>
#include <iostream>
#include <string>

#include "app/driver.h"
#include "app/options.h"
#include "app/session.h"
#include "app/setup.h"
#include "app/signals.h"
#include "content/scenes.h"

int main(int argc, char** argv) {
  sky::Options options;
  if (std::string error; !sky::parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options.showHelp) {
    std::fputs(sky::optionsHelp().c_str(), stdout);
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
