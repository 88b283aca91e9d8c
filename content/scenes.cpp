/*
 * Ties each scene's build index and name to the function that builds it, for the registry to look
 * up.
 */
#include "content/scenes.h"

#include "content/menu/menu.h"
#include "content/run_scene.h"
#include "content/tutorial_scene.h"
#include "content/showcase_scene.h"

namespace sky {

void registerScenes(SceneRegistry& scenes) {
  scenes.add(0, "menu", buildMenu);
  scenes.add(1, "run", buildRunScene);
  scenes.add(2, "tutorial", buildTutorialScene);
  scenes.add(3, "showcase", buildShowcaseScene);
}

}  // namespace sky
