/*
 * Plays through the menu side of the game in two launches of the built program that share one data
 * folder. The first launch goes through the tutorial; the second earns coins, spends them in the
 * shop, selects a skin and starts a run with it. Since the launches are separate processes, what
 * the second knows of the first can only come from what was saved in that folder. Answers are
 * checked after a launch ends, by the position of their command in the script.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"

namespace sky {
namespace {

// One launch of the real program on `data`, fed `script`; its answer lines.
std::vector<std::string> launch(const std::filesystem::path& data, const std::string& script) {
  // The script goes beside the data folder, not into it, so the game's own files stay apart. A
  // second launch overwrites the script of the first.
  const auto input = data.parent_path() / "script.txt";
  std::ofstream(input) << script;
  const std::string cmd = std::string(SKYHOP_BINARY) + " --driver --data-dir " + data.string() + " < " +
                          input.string() + " 2>/dev/null";
  // A null p skips the loop and turns into -1 at the end, so a failed start is reported as a
  // failed expectation and not as a crash.
  FILE* p = popen(cmd.c_str(), "r");
  std::vector<std::string> lines;
  char buf[1 << 16];
  while (p && std::fgets(buf, sizeof buf, p)) {
    std::string l = buf;
    if (!l.empty() && l.back() == '\n') l.pop_back();
    lines.push_back(l);
  }
  // pclose gives the exit status of the command, so a game that answers everything and then
  // crashes on the way out still fails the test.
  EXPECT_EQ(p ? pclose(p) : -1, 0);
  return lines;
}

bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

TEST(MenuFlow, FirstLaunchTutorialThenMenuThenARunThePurchasesAndTheSkinWorn) {
  test::TempDir dir;
  const auto data = dir / "data";

  // The very first launch: the gate sends the player to the tutorial, frozen until its button.
  auto a = launch(data,
                  "load 0\n"
                  "frame 2\n"
                  "frame 1\n"
                  "call Tutorial/Panel/Safe/GotIt Modeon\n"
                  "frame 1\n");
  // Five commands, five answers. The count is asserted before the indexing below, which would
  // otherwise run past the end if the game stopped early.
  ASSERT_EQ(a.size(), 5u);
  // The frozen clock and scene 2 are matched as one string, which relies on the two fields being
  // printed next to each other in this order.
  EXPECT_TRUE(has(a[1], R"("timescale":0,"scene":2)")) << a[1];
  EXPECT_TRUE(has(a[4], R"("timescale":1,"scene":2)")) << a[4];

  // The next launch stays in the menu. A run pays a watched video's coins; back in the menu they
  // buy skin 2 and a rocket upgrade through the confirmation panel; the skin's page selects it, and
  // the next run's player wears it.
  auto b = launch(data,
                  "load 0\n"                                                                 // 0
                  "frame 3\n"                                                                // 1
                  "call Canvas/Menu/Carousel/Player_1_Button_Play PlayGame\n"                // 2
                  "frame 2\n"                                                                // 3
                  "set Player_Blue Player.deadth true\n"                                     // 4
                  "frame 120\n"                                                              // 5
                  "call Ad_manger ShowRewardedVideo\n"                                       // 6
                  "frame 1\n"                                                                // 7
                  "ads finish finished\n"                                                    // 8
                  "get-int \"Player Coins\"\n"                                               // 9
                  "call Canvas/DeathPanel/Menu Menu\n"                                       // 10
                  "frame 2\n"                                                                // 11
                  "call Canvas/Menu/Buttons/Shop Open\n"                                     // 12
                  "call Canvas/ShopPanel/Area/Card/Skins/Skin_2/Button_Skin_2 Offer\n"       // 13
                  "call Canvas/Box_confirm Accept\n"                                         // 14
                  "frame 1\n"                                                                // 15
                  "call Canvas/ShopPanel/Area/Card/Upgrades/Power_3/Button_Power_3 Offer\n"  // 16
                  "call Canvas/Box_confirm Accept\n"                                         // 17
                  "get-int Player_Skin_2_Locked\n"                                           // 18
                  "get-int Power_3_Count\n"                                                  // 19
                  "get-float \"Rocket multiplier\"\n"                                        // 20
                  "get-int Player_Skin\n"                                                    // 21
                  "call Canvas/ShopPanel/Area/Card/Close Close\n"                            // 22
                  "call SkinManager SelectSkin_2\n"                                          // 23
                  "get-int Player_Skin\n"                                                    // 24
                  "call Canvas/Menu/Carousel/Player_2_Button_Play PlayGame\n"                // 25
                  "frame 30\n"                                                               // 26
                  "get Player_Blue\n");                                                      // 27
  // The numbers beside the commands are the indices used below, so a command added in the middle
  // means renumbering the rest and raising this count.
  ASSERT_EQ(b.size(), 28u);
  // Checks the calls whose answers are not looked at one by one, such as the two Offer and Accept
  // pairs. Both purchases share one confirmation box, so each Accept has to follow its own Offer
  // directly.
  for (const std::string& line : b) EXPECT_TRUE(has(line, R"("ok":true)")) << line;
  EXPECT_TRUE(has(b[1], R"("scene":0)")) << "the tutorial is not shown twice: " << b[1];
  EXPECT_TRUE(has(b[3], R"("scene":1)")) << b[3];
  // Finishing the video pays 200 coins, and these have to cover both the skin and the upgrade
  // bought afterwards.
  EXPECT_TRUE(has(b[9], R"("value":200)")) << b[9];
  EXPECT_TRUE(has(b[11], R"("scene":0)")) << b[11];
  // Despite the key's name, 1 is the value expected after the purchase, not before it.
  EXPECT_TRUE(has(b[18], R"("value":1)")) << b[18];
  EXPECT_TRUE(has(b[19], R"("value":1)")) << b[19];
  // One upgrade raises the count from nothing to 1 and leaves the multiplier at 1.1.
  EXPECT_TRUE(has(b[20], R"("value":1.1)")) << b[20];
  EXPECT_TRUE(has(b[21], R"("value":0)")) << "buying does not select: " << b[21];
  // The stored number is one lower than the number in the names: SelectSkin_2 stores 1, and the
  // player then wears a sprite whose name starts with player_2_. The 0 read before it is therefore
  // the first skin, not the absence of one.
  EXPECT_TRUE(has(b[24], R"("value":1)")) << b[24];
  EXPECT_TRUE(has(b[26], R"("scene":1)")) << b[26];
  EXPECT_TRUE(has(b[27], R"("type":"SpriteRenderer","sprite":"player_2_)")) << b[27];
}

}  // namespace
}  // namespace sky
