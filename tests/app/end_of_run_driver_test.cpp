/*
 * Plays two whole sessions through the driver and checks what the player would see at the end of a
 * run. A script is written in full first: each `add` gives the index of its command's answer, and
 * `run` then plays everything and returns the answers, so the checks stand apart from the steps
 * they judge. The frame counts are the timeline, at 60 frames a second. Scores and counters pass
 * from one run to the next through the store, so the order of the steps decides what later runs
 * start from.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/driver_script.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

using Script = test::DriverScript;

bool has(const std::string& answer, const std::string& part) {
  // Looks for raw text at any depth of the answer, so `part` must match the driver's JSON to the
  // letter, including the lack of spaces.
  return answer.find(part) != std::string::npos;
}
const char* kShown = R"("activeInHierarchy":true)";
// The answer for a missing object has no such key and matches neither constant, so both checks
// fail if the object is gone.
const char* kHidden = R"("activeInHierarchy":false)";

// Play from the menu, die, wait for the buttons and the ghost, retry; the next run starts from the
// store alone. Then six deaths without a new best: the sixth brings the interstitial.
TEST(EndOfRunDriver, PlayDieRetryAndTheAdPacing) {
  test::TempDir dir;
  Script s;
  s.add("seed 3");
  s.add("set-int Tutorial 1");
  s.add("load 0");
  s.add("frame 2");
  const size_t play = s.add("call Canvas/Menu/Carousel/Player_1_Button_Play PlayGame");
  const size_t inRun = s.add("frame 1");
  const size_t firstSpawner = s.add("get Spawner");
  s.add("frame 60");
  // A first run that climbed to 70: the first score is the best.
  s.add("move Player_Blue 0 70");
  // One frame between the move and the death lets the run count the new height; 70 is then
  // expected as the stored best.
  s.add("frame 1");
  // Sets the character's own field, so the moment of death is exact and the times below can be
  // counted from it.
  s.add("set Player_Blue Player.deadth true");
  s.add("frame 84");  // 1.4 s
  // The button must still be hidden 84 frames after the death and be visible after 96, which
  // places its arrival between 1.4 and 1.6 seconds.
  const size_t retryEarly = s.add("get Canvas/DeathPanel/Retry");
  s.add("frame 12");  // 1.6 s
  const size_t retryShown = s.add("get Canvas/DeathPanel/Retry");
  const size_t pauseGone = s.add("get Canvas/HUD/PauseButton");
  s.add("frame 78");  // 2.9 s
  // The same bracket for the ghost: 84 + 12 + 78 = 174 frames is 2.9 seconds, and 12 more make
  // 3.1.
  const size_t ghostEarly = s.add("get Canvas/DeathPanel/Card/Ghost");
  s.add("frame 12");  // 3.1 s
  const size_t ghostShown = s.add("get Canvas/DeathPanel/Card/Ghost");
  const size_t characterGone = s.add("get Player_Blue");
  const size_t levelComplete = s.add("get Canvas/LevelComplete/Trophy");
  const size_t deathShot = s.add("screenshot " + (dir / "death.png").string());
  const size_t best = s.add("get-float \"Player Score\"");
  s.add("call Canvas/DeathPanel/Retry ReloadGame");
  const size_t reloaded = s.add("frame 1");
  s.add("frame 1");  // the new scene's starts
  const size_t nextPlayer = s.add("get Player_Blue");
  const size_t nextSpawner = s.add("get Spawner");
  const size_t nextBest = s.add("get Canvas/HUD/BestBadge/Best");
  const size_t panelHidden = s.add("get Canvas/DeathPanel");
  // Six deaths short of the best.
  std::vector<size_t> adOnScreen, offer;
  for (int death = 1; death <= 6; ++death) {
    s.add("frame 30");
    s.add("set Player_Blue Player.deadth true");
    // 100 frames are about 1.67 seconds, just past the time by which the first death showed its
    // button.
    s.add("frame 100");
    adOnScreen.push_back(s.add("get TestAd"));
    offer.push_back(s.add("get Canvas/DeathPanel/Offer"));
    // The sixth death is not retried: a reload would leave the end screen that the screenshot and
    // the ad commands below still need.
    if (death < 6) {
      s.add("call Canvas/DeathPanel/Retry ReloadGame");
      s.add("frame 1");
    }
  }
  const size_t normalAd = s.add("get-int normal_ad");
  const size_t adShot = s.add("screenshot " + (dir / "ad.png").string());
  // Five seconds with the ad left open. It must still be there for the next command to finish.
  s.add("frame 300");
  const size_t finished = s.add("ads finish finished");
  const size_t coins = s.add("get-int \"Player Coins\"");
  // The same command again, now with no ad open, so it must be refused.
  const size_t noAd = s.add("ads finish finished");
  const size_t badPlacement = s.add("ads ready Banner true");
  const size_t badValue = s.add("ads default-ready maybe");
  s.add("ads default-ready false");
  const size_t log = s.add("log");
  const auto lines = s.run(dir);
  // `log` is the last command, so its index is the highest. Once this holds, the other indexes are
  // valid too.
  ASSERT_GT(lines.size(), log) << "every command answered";

  EXPECT_EQ(lines[play], R"({"ok":true})");
  EXPECT_TRUE(has(lines[inRun], R"("scene":1)")) << lines[inRun];
  EXPECT_TRUE(has(lines[firstSpawner], R"("demo":true)")) << "no best yet: rule set A";
  EXPECT_TRUE(has(lines[retryEarly], kHidden)) << lines[retryEarly];
  EXPECT_TRUE(has(lines[retryShown], kShown)) << lines[retryShown];
  EXPECT_TRUE(has(lines[pauseGone], kHidden));
  EXPECT_TRUE(has(lines[ghostEarly], kHidden));
  EXPECT_TRUE(has(lines[ghostShown], kShown));
  EXPECT_EQ(lines[characterGone], R"({"ok":true,"exists":false})");
  EXPECT_TRUE(has(lines[levelComplete], kShown)) << "the first score completes the level";
  EXPECT_TRUE(has(lines[deathShot], R"("ok":true)"));
  EXPECT_TRUE(has(lines[best], R"("value":70)")) << lines[best];

  EXPECT_TRUE(has(lines[reloaded], R"("scene":1)"));
  // The counters are the store's copies: the first run's new best counted one replay.
  for (const char* fresh : {R"("deadth":false)", R"("lastScore":0)", R"("sound_dead":true)", R"("replays":1)",
                            R"("normal_ad":0)", R"("can_move":true)"})
    EXPECT_TRUE(has(lines[nextPlayer], fresh)) << fresh << " in " << lines[nextPlayer];
  EXPECT_TRUE(has(lines[nextSpawner], R"("demo":false)")) << "a best above 60: rule set B";
  EXPECT_TRUE(has(lines[nextBest], R"("text":"70")")) << lines[nextBest];
  EXPECT_TRUE(has(lines[panelHidden], R"("active":false)"));

  for (int death = 0; death < 6; ++death) {
    // Comparing with `death == 5` checks both directions: the ad must be there on the sixth death
    // and absent on the five before it. The offer below is checked the same way, for the second
    // death alone.
    EXPECT_EQ(has(lines[adOnScreen[death]], R"("exists":true)"), death == 5)
        << "death " << death + 1 << ": " << lines[adOnScreen[death]].substr(0, 80);
    // The first run's new best counted one replay (from its second step on, the best it stored
    // holds), so the second near miss makes three.
    EXPECT_EQ(has(lines[offer[death]], kShown), death == 1) << "death " << death + 1;
  }
  EXPECT_EQ(lines[normalAd], R"({"ok":true,"value":6})");
  EXPECT_TRUE(has(lines[adShot], R"("ok":true)"));
  EXPECT_EQ(lines[finished], R"({"ok":true})");
  EXPECT_EQ(lines[coins], R"({"ok":true,"value":200})")
      << "the rewarded listener pays for the interstitial too";
  EXPECT_EQ(lines[noAd], R"({"ok":false,"error":"no ad is on screen"})");
  EXPECT_TRUE(has(lines[badPlacement], "no placement 'Banner' (video, Normal_Ad, rewardedVideo)"))
      << lines[badPlacement];
  EXPECT_TRUE(has(lines[badValue], R"("ok":false)"));
  // A lower bound on the file size rules out an empty or broken picture without fixing its
  // content.
  EXPECT_GT(std::filesystem::file_size(dir / "death.png"), 10000u);
  EXPECT_GT(std::filesystem::file_size(dir / "ad.png"), 10000u);
}

TEST(EndOfRunDriver, AnUnreadyDefaultPlacementShowsNoInterstitialAndSaysSo) {
  test::TempDir dir;
  Script s;
  // A stored best of 500 keeps this run from setting a new one, so its death counts as a near
  // miss.
  s.add("set-float \"Player Score\" 500");
  // Five are already counted, so one death does the work of the six in the test above. It is
  // stored before the load because a run copies its counters from the store.
  s.add("set-int normal_ad 5");
  s.add("load 1");
  s.add("frame 40");
  // Must come before the death, as that is when the interstitial is asked for.
  s.add("ads default-ready false");
  s.add("set Player_Blue Player.deadth true");
  s.add("frame 100");
  const size_t ad = s.add("get TestAd");
  const size_t log = s.add("log");
  const auto lines = s.run(dir);
  ASSERT_GT(lines.size(), log);
  EXPECT_EQ(lines[ad], R"({"ok":true,"exists":false})");
  EXPECT_TRUE(
      has(lines[log],
          R"({"level":"info","text":"Interstitial ad not ready at the moment! Please try again later!"})"))
      << lines[log];
}

}  // namespace
}  // namespace sky
