/*
 * Moves the player between the menu, run and tutorial scenes, and stops or restarts time on the
 * way. The button handlers that change scene go through load, while the tutorial gate asks for its
 * scene directly after recording the visit in the store. The gate reads that record twice, in
 * onLoad to show or hide its objects and in onStart to decide on the redirect. S_GameInstance
 * keeps one object per process through two statics that are set and cleared together.
 */
#include "game/menus/scene_flow.h"

#include "game/common/keys.h"

namespace sky {

// ---- S_U_Buttons ----

void S_U_Buttons::describeHandlers(Describer& d) {
  d.handler("PlayGame", [this] { PlayGame(); });
  d.handler("PauseGame", [this] { PauseGame(); });
  d.handler("ReturnGame", [this] { ReturnGame(); });
  d.handler("ReloadGame", [this] { ReloadGame(); });
  d.handler("ReloadGame_2", [this] { ReloadGame_2(); });
  d.handler("QuitGame", [this] { QuitGame(); });
  d.handler("Menu", [this] { Menu(); });
}

void S_U_Buttons::load(int buildIndex) {
  engine().setTimeScale(1);
  engine().loadScene(buildIndex);
}

void S_U_Buttons::PlayGame() { load(scenes::kRun); }
void S_U_Buttons::PauseGame() { engine().setTimeScale(0); }
void S_U_Buttons::ReturnGame() { engine().setTimeScale(1); }
void S_U_Buttons::ReloadGame() { load(engine().activeScene()); }
void S_U_Buttons::ReloadGame_2() { load(scenes::kRun); }
void S_U_Buttons::QuitGame() { engine().device().quit(); }
void S_U_Buttons::Menu() { load(scenes::kMenu); }

// ---- C_T_Tutorial ----

void C_T_Tutorial::describeHandlers(Describer& d) {
  d.handler("Modeon", [this] { Modeon(); });
}
void C_T_Tutorial::onStart() { engine().setTimeScale(0); }
void C_T_Tutorial::Modeon() { engine().setTimeScale(1); }

// ---- tutorialScene ----

void tutorialScene::onLoad() {
  scene = 0;
  scene = engine().store().getInt(keys::kTutorial, 0);
  const bool seen = scene != 0;
  // Empty references are skipped. With 0 stored the four objects are hidden; with 1 stored they
  // are shown.
  for (const ObjectRef* o : {&object_1, &object_2, &object_3, &object_4})
    if (GameObject* obj = o->get()) obj->setActive(seen);
}

// The key is written before the load is asked for: the gate fires once per installation.
void tutorialScene::onStart() {
  scene = engine().store().getInt(keys::kTutorial, 0);
  if (scene != 0) return;
  scene = 1;
  engine().store().setInt(keys::kTutorial, 1);
  engine().loadScene(scenes::kTutorial);
}

// ---- S_GameInstance ----

Ref<S_GameInstance> S_GameInstance::instance;
const S_GameInstance* S_GameInstance::self_ = nullptr;

void S_GameInstance::onLoad() {
  if (!self_) {
    instance = Ref<S_GameInstance>(this);
    self_ = this;
  } else if (self_ != this) {
    destroy(ObjectRef(gameObject()));
  }
  gameObject().keepAcrossLoads();
}

// The handle must not outlive its engine: one process may run several (tests do).
S_GameInstance::~S_GameInstance() {
  // A destroyed duplicate stops here, so it cannot clear the handle that belongs to the live
  // instance.
  if (self_ != this) return;
  self_ = nullptr;
  instance = {};
}

}  // namespace sky
