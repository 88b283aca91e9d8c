#pragma once
#include "engine/core/engine.h"
#include "engine/render/button.h"

namespace sky {

class S_M_Language;

/// Build indices of the scenes.
namespace scenes {
inline constexpr int kMenu = 0, kRun = 1, kTutorial = 2;
}

/// The buttons that move between scenes. Each sets the time scale first, then asks for the load,
/// so a paused run never carries its pause into the next scene.
class S_U_Buttons : public Behaviour {
  SKY_COMPONENT(S_U_Buttons)
 public:
  void PlayGame();
  void PauseGame();
  void ReturnGame();
  /// Restarts the scene shown.
  void ReloadGame();
  /// A fresh run from any scene.
  void ReloadGame_2();
  /// Leaves the time scale as it is.
  void QuitGame();
  void Menu();
  void describeHandlers(Describer& d) override;

 private:
  void load(int buildIndex);
};

/// The tutorial starts frozen; its button lets time run.
class C_T_Tutorial : public Behaviour {
  SKY_COMPONENT(C_T_Tutorial)
 public:
  void onStart() override;
  void Modeon();
  void describeHandlers(Describer& d) override;
};

/// The tutorial gate: a first-time player is sent to the tutorial (once per installation); a player
/// who has seen it gets the four objects shown.
class tutorialScene : public Behaviour {
  SKY_COMPONENT(tutorialScene)
 public:
  SKY_FIELD(ObjectRef, object_1);
  SKY_FIELD(ObjectRef, object_2);
  SKY_FIELD(ObjectRef, object_3);
  SKY_FIELD(ObjectRef, object_4);

  void onLoad() override;
  void onStart() override;

 private:
  SKY_FIELD(int, scene) = 0;  // the last value read from "Tutorial"
};

/// The one object that outlives every scene load. A copy made by loading its scene again is destroyed.
class S_GameInstance : public Behaviour {
  SKY_COMPONENT(S_GameInstance)
 public:
  /// The live instance, for the whole process; empty until the first is made (and once it is gone).
  SKY_FIELD(static Ref<S_GameInstance>, instance);
  SKY_FIELD(Ref<S_M_Language>, S_M_Language_);  // filled in by the localisation when it starts

  ~S_GameInstance() override;
  void onLoad() override;

 private:
  static const S_GameInstance* self_;  // the instance's identity, safe to compare while it is torn down
};

/// Does nothing: attaching it has no effect.
class NewBehaviourScript : public Behaviour {
  SKY_COMPONENT(NewBehaviourScript)
 public:
  void onStart() override {}
  void onFrame() override {}
};

}  // namespace sky
