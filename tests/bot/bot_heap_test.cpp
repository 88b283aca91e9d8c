// The bot plans many times a second: once its lists have grown to the level's size, a plan takes
// nothing from the heap. This program counts every allocation (bench/physics/heap_count.h).
#include <gtest/gtest.h>

#include "app/setup.h"
#include "bench/physics/heap_count.h"
#include "content/level_templates.h"
#include "game/bot/bot_input.h"
#include "game/common/tags.h"
#include "game/run/player.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

// The bot, with the allocations of its polls counted.
struct CountedBot : InputSource {
  CountedBot(Engine& e, InputSource* person) : bot(e, person) {}
  void poll(InputFrame& frame) override {
    const long before = heapAllocations();
    bot.poll(frame);
    allocations += heapAllocations() - before;
  }
  bot::BotInput bot;
  long allocations = 0;
};

// The run scene emptied of its level but for the start's platform, a saw beside it and a walking
// enemy too high to reach: every kind of thing the level reader reads, and a bot that goes on
// bouncing in place, planning again at each bounce.
TEST(BotHeap, APlanInSteadyStateTakesNothingFromTheHeap) {
  test::TempDir dir;
  Options o;
  o.dataDir = dir.path().string();
  o.seed = 3;
  auto app = makeApp(o, true);
  ASSERT_TRUE(app);
  Engine& e = *app->engine;
  e.log().setEcho(false);
  CountedBot counted(e, &app->scripted);
  counted.bot.settings().reactionSeconds = 0;
  e.input().setSource(&counted);
  ASSERT_EQ(app->load(1), "");
  World& w = e.world();
  w.find("Spawner", true)->setActive(false);
  w.find("StartPlatform", true)->setActive(false);
  e.instantiate(plainPlatformTemplate(), {0, 0, 0});
  e.instantiate(sawTemplate(), {2.2f, 1.0f, 0});
  e.instantiate(enemyPlatformTemplate(), {1.5f, 9.6f, 0});
  e.instantiate(enemyTemplate(1), {1.5f, 10.0f, 0});
  GameObject* player = w.find(tags::kPlayerName);
  ASSERT_NE(player, nullptr);
  player->transform().setPosition({0, 0.6f, 0});

  for (int i = 0; i < 180; ++i) e.frame(1.0 / 60);  // the lists grow to what this level needs
  const uint64_t plans = counted.bot.plansMade();
  counted.allocations = 0;
  for (int i = 0; i < 300; ++i) e.frame(1.0 / 60);
  EXPECT_GT(counted.bot.plansMade(), plans + 5) << "it went on planning";
  EXPECT_FALSE(player->get<Player>()->deadth);
  EXPECT_EQ(counted.allocations, 0);
  e.input().setSource(nullptr);
}

}  // namespace
}  // namespace sky
