#pragma once
#include "engine/core/engine.h"

namespace sky {

/// The graphics quality ("GRAPHICS": 1 high = quality level 4, 2 low = level 1, 0 never chosen).
/// Start applies the stored choice in the menu (with its button pair) and in the run scene (no
/// buttons there); any other scene is left alone. Each change logs the stored number.
class S_M_Texture : public Behaviour {
  SKY_COMPONENT(S_M_Texture)

 private:
  SKY_FIELD(int, sceneID) = 0;  // build index of the scene, taken on start

 public:
  SKY_FIELD(ObjectRef, ButtonHigh);  // shown while high quality is in force
  SKY_FIELD(ObjectRef, ButtonLow);   // shown while low quality is in force

  static constexpr int kHighLevel = 4, kLowLevel = 1;

  void onStart() override;
  void GraphicsHigh();
  void GraphicsLow();
  void Low_Tag();
  void High_Tag();
  void describeHandlers(Describer& d) override;

 private:
  void setGraphics(int level, int stored);
};

}  // namespace sky
