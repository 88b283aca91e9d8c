/*
 * Runs ads through the local ad service and the game's ad behaviours, and checks the coins, the
 * log and what listeners hear. A scene helper holds the engine, the service and the two
 * behaviours; a test shows an ad, ends it with finish() or the on-screen close button, and then
 * looks at the results. Frames have to run between initialising and showing, because a placement
 * becomes ready only some time later. Coins and log lines belong to the scene's engine, so the
 * table test builds a fresh scene for each row.
 */
#include <gtest/gtest.h>

#include "engine/platform/ads_local.h"
#include "engine/platform/ads_screen.h"
#include "engine/render/button.h"
#include "game/ads/ads.h"
#include "game/common/keys.h"

namespace sky {
namespace {

// Writes down what the service tells it.
struct Recorder : AdListener {
  std::vector<std::string> heard;
  void onAdsReady(const std::string& p) override { heard.push_back("ready " + p); }
  void onAdsError(const std::string&) override { heard.push_back("error"); }
  void onAdsStart(const std::string& p) override { heard.push_back("start " + p); }
  void onAdsFinish(const std::string& p, AdResult r) override {
    heard.push_back("finish " + p + " " + adResultName(r));
  }
};

// The local service, started as the run scene starts it, with the rewarded video's behaviour on
// "Ad_manger", its offer button, and the interstitial's behaviour.
struct AdsScene {
  Engine engine;
  ScriptedInput input;
  // Members are initialised in the order they are declared, so engine has to stay above this line.
  // The engine takes the service over and the scene keeps only a reference.
  LocalAds& ads = engine.addSystem(std::make_unique<LocalAds>(engine, gamePlacements()));
  AD_rewarded_video* rewarded = nullptr;
  AD_Normal* interstitial = nullptr;
  ObjectRef offer;

  AdsScene() {
    engine.log().setEcho(false);
    engine.input().setSource(&input);
  }
  void make(int reward) {
    engine.batch([&] {
      auto& start = engine.world().create("Ads").add<S_M_Ads>();
      start.gameId = "test-game";
      offer = ObjectRef(engine.world().create("Offer"));
      offer->add<DeActivate_ad>();
      GameObject& manager = engine.world().create("Ad_manger");
      rewarded = &manager.add<AD_rewarded_video>();
      rewarded->coin_reward = reward;
      rewarded->annoucement_buttom = offer;
      interstitial = &engine.world().create("AdNormal").add<AD_Normal>();
    });
    frames(60);  // a second: the placements are ready
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
  }
  // Joins level and text, so a test compares both at once, as in "warning: The ad did not finish
  // due to an error."
  std::vector<std::string> logged() {
    std::vector<std::string> out;
    for (const LogLine& l : engine.log().take())
      out.push_back(std::string(logLevelName(l.level)) + ": " + l.text);
    return out;
  }
  int coins() { return engine.store().getInt(keys::kPlayerCoins); }
};
// Deriving from the scene lets a test use its members directly, while a table can still build
// separate scenes.
struct AdsTest : AdsScene, ::testing::Test {};

TEST_F(AdsTest, ARewardedVideoWatchedToItsEndPays) {
  // A reward of 0 pays 200 instead: 0 + 200 = 200 and 99990 + 200 = 100190. In the last row
  // 2147483600 + 200 would pass the largest int, so the purse stops at 2147483647.
  struct Case {
    int reward, purse, after;
  };
  for (const Case c :
       {Case{0, 0, 200}, Case{50, 0, 50}, Case{0, 99990, 100190}, Case{0, 2147483600, 2147483647}}) {
    AdsScene t;
    t.engine.store().setInt(keys::kPlayerCoins, c.purse);
    t.make(c.reward);
    EXPECT_TRUE(t.ads.isInitialized());
    EXPECT_EQ(t.ads.gameId(), "test-game");
    t.rewarded->ShowRewardedVideo();
    EXPECT_EQ(t.ads.showing(), "rewardedVideo");
    // Eleven seconds pass with the ad still open, which shows that watching time alone pays
    // nothing.
    t.frames(11 * 60);
    EXPECT_EQ(t.coins(), c.purse) << "nothing before the ad is closed";
    ASSERT_TRUE(t.ads.finish(AdResult::Finished));
    EXPECT_EQ(t.coins(), c.after) << "reward " << c.reward << " on " << c.purse << ": no cap of the game's";
    t.frames(1);
    EXPECT_FALSE(t.offer) << "the offer goes once it paid";
  }
}

// The reward hangs on a finished ad, not on which behaviour showed it: the rewarded video's
// listener hears the interstitial end and pays its 200.
TEST_F(AdsTest, AnInterstitialWatchedWhileTheRewardedListenerIsRegisteredPaysToo) {
  make(0);
  interstitial->ShowInterstitialAd();
  EXPECT_EQ(ads.showing(), "Normal_Ad");
  ads.finish(AdResult::Finished);
  EXPECT_EQ(coins(), 200);
}

TEST_F(AdsTest, FailedAndSkippedAdsPayNothing) {
  make(0);
  rewarded->ShowRewardedVideo();
  ads.finish(AdResult::Skipped);
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(logged(), std::vector<std::string>{});
  // The placement needs time to become ready again before the second show.
  frames(60);
  rewarded->ShowRewardedVideo();
  ads.finish(AdResult::Failed);
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(logged(), std::vector<std::string>{"warning: The ad did not finish due to an error."});
  // A frame is allowed for a removal, and the offer is still there: neither result used it up.
  frames(1);
  EXPECT_TRUE(offer);
}

TEST_F(AdsTest, NotReadyMeansNothingShownAndALogLine) {
  make(0);
  // Only the default readiness goes down; "Normal_Ad" asked by name still answers true. The
  // interstitial is refused all the same, so its behaviour goes by the default answer.
  ads.forceDefaultReady(false);
  EXPECT_TRUE(ads.isReady("Normal_Ad"));
  interstitial->ShowInterstitialAd();
  EXPECT_EQ(ads.showing(), "");
  ads.forceReady("rewardedVideo", false);
  rewarded->ShowRewardedVideo();
  EXPECT_EQ(ads.showing(), "");
  EXPECT_EQ(logged(), (std::vector<std::string>{
                          "info: Interstitial ad not ready at the moment! Please try again later!",
                          "info: Rewarded video is not ready at the moment! Please try again later!"}));
  EXPECT_FALSE(ads.forceReady("noSuchPlacement", true));
}

TEST_F(AdsTest, ReadyAMomentAfterInitialiseAndAgainAfterEachAd) {
  Recorder heard;
  ads.addListener(heard);
  EXPECT_FALSE(ads.isReady());
  ads.initialize("test-game", true);
  EXPECT_FALSE(ads.isReady()) << "not at once";
  frames(40);
  EXPECT_TRUE(ads.isReady());
  EXPECT_TRUE(ads.isReady("Normal_Ad"));
  EXPECT_TRUE(ads.isReady("rewardedVideo"));
  EXPECT_FALSE(ads.isReady("noSuchPlacement"));
  ads.show("Normal_Ad");
  EXPECT_FALSE(ads.isReady("Normal_Ad")) << "its ad is on screen";
  // Asking for a second ad while one is up gives listeners an error and no start, and the first ad
  // carries on to its own finish.
  ads.show("video");
  ads.finish(AdResult::Skipped);
  EXPECT_FALSE(ads.isReady("Normal_Ad"));
  frames(40);
  EXPECT_TRUE(ads.isReady("Normal_Ad"));
  // An unknown placement is heard as two events, an error and then a finish with the failed
  // result.
  ads.show("nope");
  Recorder once;
  { const AdListening handle = ads.listen(once); }  // a handle that goes takes its listener off
  // The recorder is a local and the service outlives the test body, so it must be taken off here.
  // It also keeps the next start out of the expected list.
  ads.removeListener(heard);
  ads.show("Normal_Ad");
  EXPECT_TRUE(once.heard.empty());
  EXPECT_EQ(heard.heard, (std::vector<std::string>{"ready video", "ready Normal_Ad", "ready rewardedVideo",
                                                   "start Normal_Ad", "error", "finish Normal_Ad skipped",
                                                   "ready Normal_Ad", "error", "finish nope failed"}));
}

TEST_F(AdsTest, TheTestAdCountsDownAndClosesAsItsKindAllows) {
  make(0);
  // Clicks only a button that is shown and enabled, so closing too early does nothing, as for a
  // player.
  auto close = [&] {
    GameObject* screen = engine.world().find("TestAd");
    // A failed ASSERT leaves only this lambda; the test itself would go on.
    ASSERT_TRUE(screen);
    Button* button = screen->findChild("Card/Close")->get<Button>();
    if (button->isActiveAndEnabled()) button->click();
  };
  // The interstitial shows its close button once it has run to its end.
  interstitial->ShowInterstitialAd();
  frames(60);
  close();
  EXPECT_EQ(ads.showing(), "Normal_Ad") << "not yet";
  EXPECT_NEAR(ads.remaining(), 4, 0.05);
  // One second has run and four remain, so the ad lasts five. The extra frame covers rounding in
  // the sum of 1/60 steps.
  frames(4 * 60 + 1);
  close();
  EXPECT_EQ(ads.showing(), "");
  EXPECT_EQ(coins(), 200) << "finished";
  frames(60);
  EXPECT_FALSE(engine.world().find("TestAd", true)) << "the screen is gone";
  // The rewarded video closed early is skipped; Escape presses the close button.
  rewarded->ShowRewardedVideo();
  frames(60);
  input.setKey(Key::Escape, true);
  frames(1);
  input.setKey(Key::Escape, false);
  EXPECT_EQ(ads.showing(), "");
  // Still the interstitial's 200: the skipped video added nothing.
  EXPECT_EQ(coins(), 200);
}

TEST_F(AdsTest, TheTestAdStaysOverASceneLoad) {
  // The scene's builder is empty, so the ad screen found after the second load can only be the one
  // that was already up.
  engine.scenes().add(1, "run", [](Engine&) {});
  engine.loadSceneNow(1);
  ads.initialize("test-game", true);
  frames(40);
  ads.show("Normal_Ad");
  engine.loadSceneNow(1);
  EXPECT_TRUE(engine.world().find("TestAd"));
  EXPECT_TRUE(ads.finish(AdResult::Finished));
  EXPECT_FALSE(ads.finish(AdResult::Finished)) << "no ad on screen";
}

TEST_F(AdsTest, AGameIdIsNeededAndInitialisingTwiceChangesNothing) {
  Recorder heard;
  ads.addListener(heard);
  ads.initialize("", true);
  EXPECT_FALSE(ads.isInitialized());
  ads.initialize("test-game", true);
  frames(40);
  // A real restart would make isReady() false at first, as after the first call; staying true
  // shows that the repeat was ignored.
  ads.initialize("test-game", true);
  EXPECT_TRUE(ads.isReady()) << "still ready";
  EXPECT_EQ(heard.heard.front(), "error");
  ads.removeListener(heard);
}

}  // namespace
}  // namespace sky
