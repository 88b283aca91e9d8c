/*
 * Lets the bot play the real game headless, in two ways. One test hands a single app to playBotRun
 * for twenty seeds and judges only how many runs get high enough. The other goes through Driver's
 * text commands, compares the answers literally and watches the player's position to tell whether
 * the bot still steers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/bot_runs.h"
#include "app/driver.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

// Gives null when makeApp does, so callers assert first. The directory must outlive the app; both
// tests declare it before the app, so it is destroyed after it.
std::unique_ptr<App> headlessApp(const test::TempDir& dir) {
  Options o;
  o.dataDir = dir.path().string();
  auto app = makeApp(o, true);
  if (app) app->engine->log().setEcho(false);
  return app;
}

// A figure, not a timing: seeded runs of both rule sets, each played until height 200 or the end.
TEST(BotRuns, MostOfTwentySeededRunsReachHeight200) {
  test::TempDir dir;
  auto app = headlessApp(dir);
  ASSERT_TRUE(app);
  BotRunLimits limits;
  limits.height = 200;
  limits.seconds = 600;
  int reached = 0;
  std::string heights;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    // Even seeds pass true, so each rule set gets ten of the twenty runs.
    const BotRun run = playBotRun(*app, seed, seed % 2 == 0, limits);
    reached += run.height >= limits.height;
    // Heights are cut to whole numbers, so 199.9 prints as 199 and counts as not reached.
    heights += " " + std::to_string(int(run.height)) + (run.death.empty() ? "" : " (" + run.death + ")");
  }
  std::printf("heights of 20 bot runs, odd seeds rule set A, even B:%s\n", heights.c_str());
  // Enemies, saws and flames are all deadly: a run may still end early, but seldom.
  EXPECT_GE(reached, 18) << heights;
}

TEST(BotDriver, BotOnPlaysAndBotOffGivesTheInputBack) {
  test::TempDir dir;
  auto app = headlessApp(dir);
  ASSERT_TRUE(app);
  Driver driver(*app);
  bool quit = false;
  auto run = [&](const std::string& line) { return driver.execute(line, quit); };
  ASSERT_EQ(run("load 1"), R"({"ok":true,"scene":1})");
  EXPECT_EQ(run("bot on"), R"({"ok":true,"bot":true})");
  EXPECT_EQ(run("bot on"), R"({"ok":true,"bot":true})") << "on again changes nothing";
  run("frame 1800");
  Engine& e = *app->engine;
  GameObject* player = e.world().find("Player_Blue");
  ASSERT_NE(player, nullptr);
  EXPECT_GT(player->transform().position().y, 40) << "the bot climbed";
  EXPECT_EQ(run("bot off"), R"({"ok":true,"bot":false})");
  // One frame without the bot passes before x is noted.
  run("frame 1");
  const float x = player->transform().position().x;
  run("frame 120");
  EXPECT_EQ(player->transform().position().x, x) << "the scripted axis is 0 again";
  EXPECT_EQ(run("bot maybe"), R"({"ok":false,"error":"bot takes on or off, not 'maybe'"})");
  EXPECT_EQ(run("bot"), R"({"ok":false,"error":"usage: bot on|off"})");
}

}  // namespace
}  // namespace sky
