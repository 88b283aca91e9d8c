#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace sky {

/// Hides `targets` while `whileShown` is on screen, and shows them again after: the HUD's purse
/// steps aside while the death card shows the purse, so one count is on screen at a time.
class C_HideWhile : public Behaviour {
  SKY_COMPONENT(C_HideWhile)
 public:
  SKY_FIELD(std::vector<ObjectRef>, targets);
  SKY_FIELD(ObjectRef, whileShown);

  void onFrame() override;
};

}  // namespace sky
