#pragma once
#include "engine/core/component.h"
#include "engine/platform/ads_local.h"

namespace sky {

class Text;
class Slider;
class SpriteLibrary;

/// The test ad on screen: a full-screen canvas above every other, marked "TEST AD", with the
/// placement, a countdown, a progress bar and a close button that calls "Close".
class TestAdScreen : public Behaviour {
  SKY_COMPONENT(TestAdScreen)
 public:
  LocalAds* ads = nullptr;
  SKY_FIELD(ObjectRef, countdown);    // carries a Text
  SKY_FIELD(ObjectRef, progress);     // carries a Slider
  SKY_FIELD(ObjectRef, closeButton);  // hidden while the ad may not be closed

  /// Shows the real seconds left of `total`, and the close button when it may be pressed.
  void show(double remaining, double total, bool rewarded);
  /// The close button's handler.
  void Close();
  void describeHandlers(Describer& d) override;

  static constexpr int kSortOrder = 1000;
};

/// Builds the screen for an ad of `placement`; its root survives scene loads.
TestAdScreen& buildTestAdScreen(Engine& engine, SpriteLibrary& sprites, LocalAds& ads,
                                const AdPlacement& placement);

}  // namespace sky
