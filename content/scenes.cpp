#include "content/scenes.h"

namespace sky {

void registerScenes(SceneRegistry& scenes) {
  // Empty until their content lands.
  scenes.add(0, "menu", [](Engine&) {});
  scenes.add(1, "run", [](Engine&) {});
  scenes.add(2, "tutorial", [](Engine&) {});
  scenes.add(3, "showcase", [](Engine&) {});
}

}  // namespace sky
