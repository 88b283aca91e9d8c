// Through the driver, as a player would meet them: the pause card, a new best, a purchase, a price
// the purse cannot pay, a pickup and its last second, a fire platform: each plays its own source
// once; with the effects off, none does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/driver_script.h"
#include "tests/common/json_reader.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

using Script = test::DriverScript;

// The `plays` of the audio source in a `get` answer; -1 when there is none.
int plays(const std::vector<std::string>& answers, size_t i) {
  if (i >= answers.size()) return -1;
  const test::JsonValue a = test::readAnswer(answers[i]);
  if (!a["exists"].boolean()) return -1;
  for (const test::JsonValue& c : a["components"].items())
    if (c["type"].str() == "AudioSource") return int(c["plays"].number());
  return -1;
}

// The x and y of an object in a `get` answer; false when it does not exist.
bool positionIn(const std::string& answer, float& x, float& y) {
  const test::JsonValue a = test::readAnswer(answer);
  if (!a["exists"].boolean()) return false;
  x = float(a["position"][0].number());
  y = float(a["position"][1].number());
  return true;
}

struct Heard {
  int pauseCard, newBest, bought, refused, chime;
};

// A run paused by the Escape key and ended on a first (so new best) score, then the menu's shop: a
// price tapped with too few coins, and one bought.
Heard playThrough(int effects) {
  test::TempDir dir;
  Script s;
  s.add("set-int Tutorial 1");
  if (effects) s.add("set-int EFFECTS " + std::to_string(effects));
  s.add("load 1");
  s.add("frame 2");
  s.add("input key escape down");
  s.add("frame 1");
  s.add("input key escape up");
  s.add("frame 2");
  const size_t pauseCard = s.add("get PauseCardSound");
  s.add("input key escape down");
  s.add("frame 1");
  s.add("input key escape up");
  s.add("frame 2");
  s.add("move Player_Blue 0 40");
  s.add("frame 1");
  s.add("set Player_Blue Player.deadth true");
  s.add("frame 120");  // the death repeats its level-complete call every step: one fanfare
  const size_t newBest = s.add("get NewBestSound");
  s.add("set-int \"Player Coins\" 10");
  s.add("load 0");
  s.add("frame 2");
  const size_t chime = s.add("get StartChime");
  s.add("call Canvas/Menu/Buttons/Shop Open");
  s.add("call Canvas/ShopPanel/Area/Card/Skins/Skin_2/Button_Skin_2 Offer");
  s.add("frame 1");
  const size_t refused = s.add("get RefuseSound");
  s.add("set-int \"Player Coins\" 100000");
  s.add("call Canvas/ShopPanel/Area/Card/Skins/Skin_2/Button_Skin_2 Offer");
  s.add("call Canvas/Box_confirm Accept");
  s.add("frame 1");
  const size_t bought = s.add("get BuySound");
  const std::vector<std::string> a = s.run(dir);
  return {plays(a, pauseCard), plays(a, newBest), plays(a, bought), plays(a, refused), plays(a, chime)};
}

TEST(EventSoundsDriver, EachEventPlaysItsSourceOnce) {
  const Heard h = playThrough(0);
  EXPECT_EQ(h.pauseCard, 1);
  EXPECT_EQ(h.newBest, 1);
  EXPECT_EQ(h.refused, 1);
  EXPECT_EQ(h.bought, 1);
  EXPECT_EQ(h.chime, 1);
}

TEST(EventSoundsDriver, NoneWithTheEffectsOff) {
  const Heard h = playThrough(1);
  EXPECT_EQ(h.pauseCard, 0);
  EXPECT_EQ(h.newBest, 0);
  EXPECT_EQ(h.refused, 0);
  EXPECT_EQ(h.bought, 0);
  EXPECT_EQ(h.chime, 0);
}

// The level's first fire platform, found in one session, landed on beside its flames in the next
// (the same seed grows the same level).
int fireLanding(int effects) {
  test::TempDir dir;
  Script find;
  find.add("set-int Tutorial 1");
  find.add("seed 3");
  find.add("load 1");
  find.add("frame 2");
  const size_t fire = find.add("get FirePlatform");
  const std::vector<std::string> found = find.run(dir);
  float x = 0, y = 0;
  if (fire >= found.size() || !positionIn(found[fire], x, y)) return -1;
  Script s;
  s.add("set-int Tutorial 1");
  s.add("set-int EFFECTS " + std::to_string(effects));
  s.add("seed 3");
  s.add("load 1");
  s.add("frame 2");
  s.add("move Player_Blue " + std::to_string(x + 0.6f) + " " + std::to_string(y + 1.5f));
  s.add("velocity Player_Blue 0 0");
  s.add("frame 60");
  const size_t heard = s.add("get FireSound");
  test::TempDir fresh;  // the finding session saved its own settings
  return plays(s.run(fresh), heard);
}

// The three pickups, by the names their templates give them, with the sound each plays.
struct Pickup {
  const char* name;
  const char* sound;
};
constexpr Pickup kPickups[] = {
    {"PropellerHatPickup", "HatSound"}, {"RocketPickup", "RocketSound"}, {"ShieldPickup", "ShieldSound"}};

// Climbs ten units a step, asking after every pickup on the way; the answers' indexes by step.
std::vector<std::vector<size_t>> climb(Script& s, int steps) {
  std::vector<std::vector<size_t>> asked;
  for (int k = 1; k <= steps; ++k) {
    s.add("move Player_Blue 0 " + std::to_string(10 * k));
    s.add("velocity Player_Blue 0 8");
    s.add("frame 20");
    asked.emplace_back();
    for (const Pickup& p : kPickups) asked.back().push_back(s.add(std::string("get ") + p.name));
  }
  return asked;
}

struct Taken {
  int sound = -1;   // the pickup's own sound
  int ending = -1;  // the power's last second
};

// The first pickup the level places, found in one session and taken in the next (the same seed
// and the same moves grow the same level).
Taken takeFirstPickup(int effects) {
  test::TempDir dir;
  Script find;
  find.add("set-int Tutorial 1");
  find.add("seed 3");
  find.add("load 1");
  find.add("frame 2");
  const auto asked = climb(find, 30);
  const std::vector<std::string> found = find.run(dir);
  for (size_t step = 0; step < asked.size(); ++step) {
    for (size_t k = 0; k < asked[step].size(); ++k) {
      const std::string& a = found.size() > asked[step][k] ? found[asked[step][k]] : std::string();
      float x = 0, y = 0;
      if (a.empty() || !positionIn(a, x, y)) continue;
      Script s;
      s.add("set-int Tutorial 1");
      s.add("set-int EFFECTS " + std::to_string(effects));
      s.add("seed 3");
      s.add("load 1");
      s.add("frame 2");
      climb(s, static_cast<int>(step) + 1);
      s.add("move Player_Blue " + std::to_string(x) + " " + std::to_string(y));
      s.add("velocity Player_Blue 0 0");
      s.add("frame 3");
      const size_t sound = s.add(std::string("get ") + kPickups[k].sound);
      s.add("frame 400");  // past the longest power (5.4 s)
      const size_t ending = s.add("get PowerEndingSound");
      test::TempDir fresh;  // the finding session saved its own settings
      const std::vector<std::string> heard = s.run(fresh);
      return {plays(heard, sound), plays(heard, ending)};
    }
  }
  ADD_FAILURE() << "no pickup in the first 300 units";
  return {};
}

TEST(EventSoundsDriver, APickupAndItsLastSecondEachPlayOnce) {
  const Taken on = takeFirstPickup(2);
  EXPECT_EQ(on.sound, 1);
  EXPECT_EQ(on.ending, 1);
  const Taken off = takeFirstPickup(1);
  EXPECT_EQ(off.sound, 0) << "effects off";
  EXPECT_EQ(off.ending, 0) << "effects off";
}

TEST(EventSoundsDriver, AFirePlatformCatchesWithItsSound) {
  EXPECT_EQ(fireLanding(2), 1);
  EXPECT_EQ(fireLanding(1), 0) << "effects off";
}

}  // namespace
}  // namespace sky
