// The soak: run after run of the real game through its driver, in one process, as a player's
// evening goes: climb until the fall, retry; every few runs the menu, a watched video and a
// purchase in the shop; every few runs a pause and a resume. The store must never lose what was
// earned, and the game must quit cleanly; under the sanitizers any report or leak fails its exit
// status, so this is where they meet hundreds of runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "tests/common/game_process.h"

namespace sky {
namespace {

// Steering: false, a simple script of the sideways axis; true, the game's own bot does the playing
// (the driver's `bot on`).
constexpr bool kBotPlays = true;

constexpr int kMenuEvery = 5;           // runs
constexpr int kPauseEvery = 3;          // runs
constexpr int kStepFrames = 20;         // frames between two looks at the player
constexpr int kMaxRunFrames = 60 * 60;  // a run still going after a minute of game time is ended

int runsWanted() {
  const char* env = std::getenv("SKYHOP_SOAK_RUNS");
  return env && *env ? std::max(1, std::atoi(env)) : SKYHOP_SOAK_RUNS;
}

bool has(const std::string& answer, const std::string& part) {
  return answer.find(part) != std::string::npos;
}

// The number after "key": in an answer; "value" of a get-int or get-float.
double valueOf(const std::string& answer, const std::string& key = "value") {
  const size_t at = answer.find("\"" + key + "\":");
  return at == std::string::npos ? -1e30 : std::atof(answer.c_str() + at + key.size() + 3);
}

class Soak {
 public:
  explicit Soak(const test::TempDir& dir) : game_(SKYHOP_BINARY, withSeed(test::driverOn(dir.path()))) {}

  // Asks, and counts an answer that is not ok as a fault.
  std::string ok(const std::string& command) {
    const std::string answer = game_.ask(command);
    if (!has(answer, R"("ok":true)")) {
      ++faults;
      ADD_FAILURE() << command << " -> " << (answer.empty() ? "(no answer: the game ended)" : answer);
    }
    return answer;
  }

  void startRun(int run) {
    ok("seed " + std::to_string(run));
    if (kBotPlays) ok("bot on");
  }

  // Plays until the player is dead; a pause and a resume on the way when asked.
  void play(int run, bool pause) {
    const float pattern[] = {0, 0.6f, -0.4f, 1, 0, -1, 0.3f, -0.7f};
    for (int frame = 0; frame < kMaxRunFrames; frame += kStepFrames) {
      if (!kBotPlays) ok("input axis " + std::to_string(pattern[(run * 3 + frame / 60) % 8]));
      ok("frame " + std::to_string(kStepFrames));
      playedFrames += kStepFrames;
      if (pause && frame == 2 * kStepFrames) pauseAndResume();
      const std::string player = ok("get Player_Blue");
      if (!has(player, R"("exists":true)") || has(player, R"("deadth":true)")) return;
      peakObjects = std::max(peakObjects, long(valueOf(ok("count"), "count")));
    }
    ok("set Player_Blue Player.deadth true");
    ++endedRuns;
  }

  // Escape pauses as a phone's back button does; the panel's button resumes.
  void pauseAndResume() {
    ok("input key escape down");
    ok("frame 1");
    ok("input key escape up");
    if (!has(ok("frame 30"), R"("timescale":0)")) ADD_FAILURE() << "the pause froze nothing";
    ok("call Canvas/PausePanel/Resume ReturnGame");
    if (!has(ok("frame 1"), R"("timescale":1)")) ADD_FAILURE() << "the resume did not thaw the run";
    ++pauses;
  }

  // The death panel's buttons show after 1.5 s; an interstitial that came up is watched to its end.
  void afterDeath() {
    ok("frame 100");
    if (has(ok("get TestAd"), R"("exists":true)")) {
      ok("frame 310");
      ok("ads finish finished");
      ++ads;
    }
    if (!has(ok("get Canvas/DeathPanel/Retry"), R"("activeInHierarchy":true)"))
      ADD_FAILURE() << "no retry button after the death";
  }

  // A watched video's coins, the menu, one purchase in the shop, and back to a run.
  void menuAndPurchase() {
    ok("call Ad_manger ShowRewardedVideo");
    ok("frame 1");
    ok("ads finish finished");
    ok("call Canvas/DeathPanel/Menu Menu");
    ok("frame 3");
    ok("call Canvas/Menu/Buttons/Shop Open");
    const auto [button, key] = nextPurchase();
    if (!button.empty()) {
      const double before = valueOf(ok("get-int " + key));
      ok("call Canvas/ShopPanel/Area/Card/" + button + " Offer");
      if (has(ok("get Canvas/Box_confirm"), R"("activeInHierarchy":true)"))
        ok("call Canvas/Box_confirm Accept");
      purchases += valueOf(ok("get-int " + key)) > before;
    }
    ok("call Canvas/ShopPanel/Area/Card/Close Close");
    ok("call Canvas/Menu/Carousel/Player_1_Button_Play PlayGame");
    ok("frame 1");
    ++menuVisits;
  }

  // The next thing the shop still sells, by its button (under the shop's card) and its store key:
  // upgrades in turn until all three are full, then the skins.
  std::pair<std::string, std::string> nextPurchase() {
    for (int i = 0; i < 3; ++i) {
      const std::string p = std::to_string(1 + (menuVisits + i) % 3);
      const std::string key = "Power_" + p + "_Count";
      if (valueOf(ok("get-int " + key)) < 10) return {"Upgrades/Power_" + p + "/Button_Power_" + p, key};
    }
    for (int n = 2; n <= 7; ++n) {
      const std::string key = "Player_Skin_" + std::to_string(n) + "_Locked";
      if (valueOf(ok("get-int " + key)) != 1)
        return {"Skins/Skin_" + std::to_string(n) + "/Button_Skin_" + std::to_string(n), key};
    }
    return {};
  }

  void retry() {
    ok("call Canvas/DeathPanel/Retry ReloadGame");
    ok("frame 1");
  }

  // What the store has earned never goes back: the best score, the upgrades; the purse stays >= 0.
  void checkStore() {
    const double best = valueOf(ok("get-float \"Player Score\""));
    EXPECT_GE(best, best_) << "the best score went down";
    best_ = best;
    double upgrades = 0;
    for (int p = 1; p <= 3; ++p) upgrades += valueOf(ok("get-int Power_" + std::to_string(p) + "_Count"));
    EXPECT_GE(upgrades, upgrades_) << "an upgrade was lost";
    upgrades_ = upgrades;
    EXPECT_GE(valueOf(ok("get-int \"Player Coins\"")), 0);
    const std::string log = ok("log");
    if (has(log, R"("level":"error")")) ADD_FAILURE() << log.substr(0, 2000);
  }

  test::DriverSession& game() { return game_; }

  int faults = 0, endedRuns = 0, pauses = 0, ads = 0, menuVisits = 0, purchases = 0;
  long peakObjects = 0, playedFrames = 0;

 private:
  static test::GameLaunch withSeed(test::GameLaunch launch) {
    launch.args.insert(launch.args.end(), {"--seed", "1"});
    return launch;
  }
  test::DriverSession game_;
  double best_ = 0, upgrades_ = 0;
};

// The evening is played in two halves by two copies of the game, each on a data folder of its own,
// so that a machine's two cores share it: runs 1 to N/2 and N/2 + 1 to N, numbered as one evening.
class SoakHalf : public ::testing::TestWithParam<int> {};

TEST_P(SoakHalf, RunAfterRunDieRetryMenuPurchasePauseAndNothingIsLost) {
  test::TempDir dir;
  Soak soak(dir);
  soak.ok("set-int Tutorial 1");  // the menu sends no one to the tutorial
  soak.ok("load 1");
  const int all = runsWanted(), half = GetParam();
  const int first = half == 0 ? 1 : all / 2 + 1, last = half == 0 ? all / 2 : all;
  const int runs = last - first + 1;
  for (int run = first; run <= last && soak.faults < 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    soak.startRun(run);
    soak.play(run, run % kPauseEvery == 0);
    soak.afterDeath();
    soak.checkStore();
    if (run % kMenuEvery == 0)
      soak.menuAndPurchase();
    else
      soak.retry();
  }
  soak.ok("quit");
  const test::GameExit exit = soak.game().finish();
  const std::string errors = soak.game().errors();
  EXPECT_TRUE(exit.clean()) << exit.describe() << "\n"
                            << errors.substr(errors.size() > 6000 ? errors.size() - 6000 : 0);
  for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    EXPECT_FALSE(has(errors, report)) << report;
  EXPECT_TRUE(soak.game().trailing().empty()) << "nothing but answers on standard output";
  if (runs >= kMenuEvery) {
    EXPECT_GT(soak.purchases, 0) << "the shop sold nothing";
  }
  std::printf(
      "soak: %d runs, %ld s of climbing (%d runs ended after a minute), %d pauses, %d menu visits, %d "
      "purchases, %d interstitials, peak %ld live objects\n",
      runs, soak.playedFrames / 60, soak.endedRuns, soak.pauses, soak.menuVisits, soak.purchases, soak.ads,
      soak.peakObjects);
}

INSTANTIATE_TEST_SUITE_P(Evening, SoakHalf, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "FirstHalf" : "SecondHalf"; });

}  // namespace
}  // namespace sky
