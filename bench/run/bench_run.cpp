// The run scene headless: what spawning costs as the level grows, and how fast a climb runs.
// Prints figures; nothing here is a pass or a fail.
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/setup.h"
#include "bench/common/figure.h"
#include "bench/common/metered_bot.h"
#include "bench/physics/heap_count.h"
#include "content/level_templates.h"
#include "engine/physics/physics.h"
#include "engine/render/ui_system.h"
#include "game/run/player.h"

namespace sky {
namespace {

using Clock = std::chrono::steady_clock;
// Seconds since `t` on a clock that never runs backwards, so a change of the system time cannot
// bend a figure.
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Null when the app cannot be made or `load(1)` returns anything but an empty result. The fixed
// seed keeps repeated runs comparable.
std::unique_ptr<App> runScene(const std::filesystem::path& dir) {
  Options o;
  o.dataDir = dir.string();
  o.seed = 7;
  auto app = makeApp(o, true);
  if (!app) return nullptr;
  app->engine->log().setEcho(false);
  if (!app->load(1).empty()) return nullptr;
  return app;
}

// Copies the plain platform template n times into the run scene, each with its start.
double spawnMilliseconds(const std::filesystem::path& dir, int n) {
  auto app = runScene(dir);
  const Template platform = plainPlatformTemplate();
  // The clock starts once the scene and the template exist, so neither counts towards the spawn.
  const auto t = Clock::now();
  // x cycles through -2 to 2 while y rises by 0.5 from 100: copy 7 lands at x 0, y 103.5.
  for (int i = 0; i < n; ++i) app->engine->instantiate(platform, {float(i % 5) - 2, 100.0f + i * 0.5f, 0});
  app->engine->world().runStarts();
  return since(t) * 1e3;
}

void climb(const std::filesystem::path& dir, int gameSeconds) {
  auto app = runScene(dir);
  GameObject* player = app->engine->world().find("Player_Blue");
  MeteredBot bot(*app->engine, &app->scripted);
  app->engine->input().setSource(&bot);
  const uint64_t writesBefore = app->engine->store().writeCount();
  const auto t = Clock::now();
  long quiet = 0, allocating = 0,
       allocated = 0;  // frames that made no object, those that allocated, and how often
  for (int frame = 0; frame < 60 * gameSeconds; ++frame) {
    if (!ObjectRef(player)) break;
    player->get<Player>()->noDamage = true;
    if (frame == 600) bot.countPlans();  // after the warm-up, as for the game's own frames
    const long before = heapAllocations();
    const uint64_t made = app->engine->world().made();
    app->engine->frame(1.0 / 60);
    // The bot runs inside the frame, so its own count comes off: a rise of 5 with 3 from the bot
    // leaves 2 to the game.
    const long gameAllocations = heapAllocations() - before - bot.allocations();
    // The test follows the frame because these frames must still run; only their counts are
    // dropped. 600 frames are 10 s of game time.
    if (frame < 600 || app->engine->world().made() != made) continue;  // warm-up and spawn frames aside
    ++quiet;
    // A frame with 5 allocations adds 5 here but only 1 to `allocating`.
    allocated += gameAllocations;
    if (gameAllocations > 0) ++allocating;
  }
  // Read before the wait below, so time spent waiting for the store is not charged to the climb.
  const double wall = since(t);
  // Writes still under way must finish first, or the count would miss them.
  app->engine->store().waitIdle();
  std::printf("settings writes during the climb: %llu\n",
              (unsigned long long)(app->engine->store().writeCount() - writesBefore));
  const float height = ObjectRef(player) ? player->get<Player>()->lastScore : 0.0f;
  // The bot is a local declared after `app` and so is destroyed before it; the input must not keep
  // pointing at it.
  app->engine->input().setSource(&app->scripted);
  std::printf("frames without a spawn after the first 10 s: %ld, of which %ld allocated on the heap\n", quiet,
              allocating);
  if (const UiSystem* ui = app->engine->system<UiSystem>())
    std::printf("interface layouts: %d in %d frames\n", ui->layouts(), 60 * gameSeconds);
  std::printf(
      "climb with the bot: %d s of game time in %.2f s of wall time, %.0fx real time, height %.0f, %zu live "
      "objects\n",
      gameSeconds, wall, gameSeconds / wall, height, app->engine->world().count());
  // With 600 s of game time, 5 s of wall time and 2 s of bot time, the game's share is 3 s: 200x,
  // against 120x with the bot.
  const double game = wall - bot.seconds;
  std::printf("the game's own share: %.2f s (the bot thought for %.2f s), %.0fx real time\n", game,
              bot.seconds, gameSeconds / game);
  std::printf("the bot's plans after the first 10 s: %llu, %.3f heap allocations each\n",
              (unsigned long long)bot.plansCounted(), bot.allocationsPerPlan());
  printFigure("run.speed", gameSeconds / game);
  printFigure("run.speed_with_bot", gameSeconds / wall);
  printFigure("run.quiet_frames", double(quiet));
  printFigure("run.allocating_quiet_frames", double(allocating));
  printFigure("run.allocations_per_quiet_frame", quiet ? double(allocated) / double(quiet) : 0.0);
  printFigure("run.bot_allocations_per_plan", bot.allocationsPerPlan());
}

}  // namespace
}  // namespace sky

int main() {
  // The process id keeps two benches running side by side out of each other's folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("skyhop-bench-run-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (int n : {500, 1000, 2000}) {
    double best = 1e9;
    // Each try builds a new app; the fastest of three is the one least disturbed by other load.
    for (int r = 0; r < 3; ++r) best = std::min(best, sky::spawnMilliseconds(dir, n));
    std::printf("spawn %d platforms: %.2f ms (%.3f ms per 1000)\n", n, best, best * 1000 / n);
  }
  sky::climb(dir, 600);
  // Each app is gone by now, as it dies with the function that made it.
  std::filesystem::remove_all(dir);
  return 0;
}
