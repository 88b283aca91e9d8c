#include "content/scenes.h"

#include "content/menu/menu.h"
#include "content/run_scene.h"
#include "content/screen_fit.h"
#include "content/showcase_scene.h"
#include "content/tutorial_scene.h"

namespace sky {

namespace {
// Every scene a player reads asks a phone on its side to turn upright.
template <void (*Build)(Engine&)>
void withTurnHint(Engine& e) {
  Build(e);
  turnPhoneHint(e);
}
}  // namespace

void registerScenes(SceneRegistry& scenes) {
  scenes.add(0, "menu", withTurnHint<buildMenu>);
  scenes.add(1, "run", withTurnHint<buildRunScene>);
  scenes.add(2, "tutorial", withTurnHint<buildTutorialScene>);
  scenes.add(3, "showcase", buildShowcaseScene);
}

}  // namespace sky
