#include "content/scenes.h"

#include "content/menu/menu.h"
#include "content/run_scene.h"
#include "content/tutorial_scene.h"

namespace sky {

void registerScenes(SceneRegistry& scenes) {
  // The showcase is empty until its content lands.
  scenes.add(0, "menu", buildMenu);
  scenes.add(1, "run", buildRunScene);
  scenes.add(2, "tutorial", buildTutorialScene);
  scenes.add(3, "showcase", [](Engine&) {});
}

}  // namespace sky
