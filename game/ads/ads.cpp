/*
 * Ties the scene's ad behaviours to the engine's ad service and pays coins for finished ads.
 * Asking and paying are separate: the Show methods only request an ad, and the coins are added
 * when the service reports the end through onAdsFinish(). Each use of the service checks for null
 * first.
 */
#include "game/ads/ads.h"

#include <algorithm>
#include <climits>

#include "game/common/keys.h"

namespace sky {

AdService* adService(Engine& engine) { return engine.system<AdService>(); }

AdPlacements gamePlacements() {
  AdPlacements p;
  p.defaultPlacement = "video";
  p.placements = {{"video", false, 5}, {"Normal_Ad", false, 5}, {"rewardedVideo", true, 10}};
  p.readyAfter = 0.5;
  return p;
}

// ---- S_M_Ads ----

void S_M_Ads::describe(Describer& d) {
  d.field("gameId", gameId);
  d.field("testMode", testMode);
}

void S_M_Ads::onStart() {
  if (AdService* ads = adService(engine())) ads->initialize(gameId, testMode);
}

// ---- AD_Normal ----

void AD_Normal::describe(Describer& d) {
  d.field("gameId", gameId);
  d.field("mySurfacingId", mySurfacingId);
}

void AD_Normal::ShowInterstitialAd() {
  AdService* ads = adService(engine());
  if (ads && ads->isReady())
    ads->show(mySurfacingId);
  else
    engine().log().info("Interstitial ad not ready at the moment! Please try again later!");
}

// ---- AD_rewarded_video ----

void AD_rewarded_video::describe(Describer& d) {
  d.field("gameId", gameId);
  d.field("mySurfacingId", mySurfacingId);
  d.field("testMode", testMode);
  d.field("replays", replays);
  d.field("coin_reward", coin_reward);
  d.field("annoucement_buttom", annoucement_buttom);
  d.handler("ShowRewardedVideo", [this] { ShowRewardedVideo(); });
}

void AD_rewarded_video::onStart() {
  if (AdService* ads = adService(engine())) listening_ = ads->listen(*this);
  // A reward of 0 cannot be configured: it becomes 200, while 50 stays 50.
  if (coin_reward == 0) coin_reward = kDefaultReward;
}

void AD_rewarded_video::onRemoval() { listening_.reset(); }

void AD_rewarded_video::ShowRewardedVideo() {
  AdService* ads = adService(engine());
  // A press while this placement is not ready is only logged, not remembered for later.
  if (ads && ads->isReady(mySurfacingId))
    ads->show(mySurfacingId);
  else
    engine().log().info("Rewarded video is not ready at the moment! Please try again later!");
}

// Any placement pays: the interstitial watched to its end included.
void AD_rewarded_video::onAdsFinish(const std::string&, AdResult result) {
  // A result that is neither Failed nor Finished pays nothing and logs nothing.
  if (result == AdResult::Failed) {
    engine().log().warning("The ad did not finish due to an error.");
  } else if (result == AdResult::Finished) {
    Store& store = engine().store();
    // The sum is taken in long long because int could overflow: 2147483600 plus 200 is 2147483800,
    // which the clamp stores as 2147483647.
    const long long coins = (long long)store.getInt(keys::kPlayerCoins, 0) + coin_reward;
    // No cap of the game's own; only what the store's integer holds.
    store.setInt(keys::kPlayerCoins, int(std::clamp<long long>(coins, INT_MIN, INT_MAX)));
    destroy(annoucement_buttom);
  }
}

// ---- DeActivate_ad ----

void DeActivate_ad::describe(Describer& d) { d.field("canBeActive", canBeActive); }

// Overwrites the scene's value, so a false set there lasts only until this start runs.
void DeActivate_ad::onStart() { canBeActive = true; }

}  // namespace sky
