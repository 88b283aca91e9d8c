/*
 * Writes the chosen input mode to the store, then brings the label and the gyroscope into line
 * with it. C_InputModeView reads the same key every frame, so the mode buttons follow without a
 * call from here.
 */
#include "game/menus/s_m_input_manager.h"

#include "game/common/keys.h"

namespace sky {

void S_M_Input_MAnager::describeHandlers(Describer& d) {
  d.handler("ChangeaTouchPad", [this] { ChangeaTouchPad(); });
  d.handler("ChangeaAaccelerometer", [this] { ChangeaAaccelerometer(); });
}

void S_M_Input_MAnager::label(const char* text) {
  if (Text* t = Input_String_Text.get()) t->text = text;
}

void S_M_Input_MAnager::onStart() {
  // Sets the label only; nothing is written back.
  label(engine().store().getInt(keys::kInput, 0) != 0 ? kAccelerometerLabel : kTouchPadLabel);
}

void S_M_Input_MAnager::ChangeaTouchPad() {
  engine().store().setInt(keys::kInput, 0);
  label(kTouchPadLabel);
  engine().input().setGyroEnabled(false);
}

void S_M_Input_MAnager::ChangeaAaccelerometer() {
  engine().store().setInt(keys::kInput, 1);
  label(kAccelerometerLabel);
  engine().input().setGyroEnabled(true);
}

}  // namespace sky
