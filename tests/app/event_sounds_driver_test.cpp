// Through the driver, as a player would meet them: the pause card, a new best, a purchase and a
// price the purse cannot pay each play their own source once; with the effects off, none does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"

namespace sky {
namespace {

class Script {
 public:
  size_t add(const std::string& command) {
    text_ += command + "\n";
    return count_++;
  }
  std::vector<std::string> run(const test::TempDir& dir) const {
    const auto input = dir / "script.txt";
    std::ofstream(input) << text_;
    const std::string cmd = std::string(SKYHOP_BINARY) + " --driver --data-dir " + (dir / "data").string() +
                            " < " + input.string() + " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[1 << 16];
    while (p && std::fgets(buf, sizeof buf, p)) lines.emplace_back(buf);
    if (p) pclose(p);
    return lines;
  }

 private:
  std::string text_;
  size_t count_ = 0;
};

// The `plays` of the audio source in a `get` answer; -1 when there is none.
int plays(const std::vector<std::string>& answers, size_t i) {
  const std::string key = R"("plays":)";
  const size_t at = i < answers.size() ? answers[i].find(key) : std::string::npos;
  return at == std::string::npos ? -1 : std::atoi(answers[i].c_str() + at + key.size());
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

}  // namespace
}  // namespace sky
