/*
 * Applies the stored graphics choice at start and handles changes to it. In the menu scene the two
 * buttons are also matched to the choice; in the run scene only the quality is set. With nothing
 * stored, neither happens.
 */
#include "game/menus/s_m_texture.h"

#include <string>

#include "engine/platform/quality.h"
#include "game/common/keys.h"
#include "game/menus/scene_flow.h"

namespace sky {

namespace {
// The values kept in the store, separate from the engine's quality levels; 0 is left to mean no
// choice yet.
constexpr int kHigh = 1, kLow = 2;

void setActive(const ObjectRef& ref, bool on) {
  if (GameObject* o = ref.get()) o->setActive(on);
}
}  // namespace

void S_M_Texture::describeHandlers(Describer& d) {
  d.handler("GraphicsHigh", [this] { GraphicsHigh(); });
  d.handler("GraphicsLow", [this] { GraphicsLow(); });
  d.handler("Low_Tag", [this] { Low_Tag(); });
  d.handler("High_Tag", [this] { High_Tag(); });
}

void S_M_Texture::onStart() {
  Store& store = engine().store();
  const int stored = store.getInt(keys::kGraphics, 0);
  sceneID = engine().activeScene();
  if (sceneID == scenes::kMenu) {
    if (stored == kLow) {
      GraphicsLow();
      // High_Tag is the one that leaves ButtonLow showing, so it goes with low graphics.
      High_Tag();
    } else if (stored == kHigh) {
      GraphicsHigh();
      Low_Tag();
    }
  } else if (sceneID == scenes::kRun) {
    const int again = store.getInt(keys::kGraphics, 0);
    if (again == kLow) GraphicsLow();
    if (again == kHigh) GraphicsHigh();
  }
}

// One number goes to the engine and the other to the store, so callers must pass a matching pair.
void S_M_Texture::setGraphics(int level, int stored) {
  engine().quality().setLevel(level);
  Store& store = engine().store();
  store.setInt(keys::kGraphics, stored);
  engine().log().info(std::to_string(store.getInt(keys::kGraphics, 0)));
}

void S_M_Texture::GraphicsHigh() { setGraphics(kHighLevel, kHigh); }
void S_M_Texture::GraphicsLow() { setGraphics(kLowLevel, kLow); }

void S_M_Texture::Low_Tag() {
  setActive(ButtonLow, false);
  setActive(ButtonHigh, true);
}

void S_M_Texture::High_Tag() {
  setActive(ButtonHigh, false);
  setActive(ButtonLow, true);
}

}  // namespace sky
