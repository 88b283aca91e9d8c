#pragma once
#include "engine/core/engine.h"
#include "engine/render/text.h"

namespace sky {

/// The input mode ("Input": 0 touch pad, 1 accelerometer) and its label, which names the
/// accelerometer for any value but 0. The gyroscope follows each change; start leaves it to the
/// player, who sets it when a run starts.
class S_M_Input_MAnager : public Behaviour {
  SKY_COMPONENT(S_M_Input_MAnager)
 public:
  SKY_FIELD(Ref<Text>, Input_String_Text);  // may be empty

  static constexpr const char* kTouchPadLabel = "TOUCHPAD";
  static constexpr const char* kAccelerometerLabel = "ACCELEROMETER";

  void onStart() override;
  void ChangeaTouchPad();
  void ChangeaAaccelerometer();
  void describeHandlers(Describer& d) override;

 private:
  void label(const char* text);
};

}  // namespace sky
