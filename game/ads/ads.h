#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/ads.h"

namespace sky {

/// Starts the advertising service.
class S_M_Ads : public Behaviour {
  SKY_COMPONENT(S_M_Ads)
 public:
  std::string gameId;
  bool testMode = true;

  void onStart() override;
  void describe(Describer& d) override;
};

/// Shows the interstitial that the death sequence asks for.
class AD_Normal : public Behaviour {
  SKY_COMPONENT(AD_Normal)
 public:
  std::string gameId;  // not read
  std::string mySurfacingId = "Normal_Ad";

  /// Shows `mySurfacingId` when the service's default placement is ready; else says so in the log.
  void ShowInterstitialAd();
  void describe(Describer& d) override;
};

/// Shows the rewarded video from the offer button and pays its coins. It listens to the service
/// from its start to its removal, so any ad that finishes meanwhile pays, the interstitial included.
class AD_rewarded_video : public Behaviour, public AdListener {
  SKY_COMPONENT(AD_rewarded_video)
 public:
  std::string gameId;  // not read
  std::string mySurfacingId = "rewardedVideo";
  bool testMode = true;  // not read
  int replays = 0;       // not read
  int coin_reward = 0;   // 0 on the scene means 200
  ObjectRef annoucement_buttom;

  void onStart() override;
  void onRemoval() override;
  /// The offer button's handler.
  void ShowRewardedVideo();
  void onAdsFinish(const std::string& placement, AdResult result) override;
  void describe(Describer& d) override;

  static constexpr int kDefaultReward = 200;

 private:
  AdListening listening_;
};

/// On the offer button: whether the death sequence may show it. The scene switches the offer off by
/// setting `canBeActive` false; the sequence reads it before this behaviour's start has run.
class DeActivate_ad : public Behaviour {
  SKY_COMPONENT(DeActivate_ad)
 public:
  bool canBeActive = true;

  void onStart() override;
  void describe(Describer& d) override;
};

/// The engine's ad service; nullptr when it has none (never ready, then).
AdService* adService(Engine& engine);

/// The placements the game shows ads in, for the local ad service: the default "video", the
/// interstitial "Normal_Ad" and the rewarded "rewardedVideo".
AdPlacements gamePlacements();

}  // namespace sky
