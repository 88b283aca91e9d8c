#include "content/scenes.h"

#include "content/run_scene.h"
#include "content/showcase_scene.h"

namespace sky {

void registerScenes(SceneRegistry& scenes) {
  // The menu and tutorial are empty until their content lands.
  scenes.add(0, "menu", [](Engine&) {});
  scenes.add(1, "run", buildRunScene);
  scenes.add(2, "tutorial", [](Engine&) {});
  scenes.add(3, "showcase", buildShowcaseScene);
}

}  // namespace sky
