// The real game in its window for a while of wall time, played by the game's bot through the
// window's input (with retries and menu visits): the time from each drawn frame to the next,
// as the player sees it. Prints the longest and the 99th percentile. Run by bench_window_frames
// under a virtual X server; nothing here is a pass or a fail.
// Usage: window_frames [seconds, default 60]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_loop.h"
#include "app/setup.h"
#include "app/window.h"
#include "bench/common/figure.h"
#include "bench/report/play_session.h"
#include "game/bot/bot_input.h"

namespace sky {
namespace {

using Clock = std::chrono::steady_clock;

/// Runs a step every frame, in every scene: its object is kept across loads.
class FrameProbe : public Behaviour {
  SKY_COMPONENT(FrameProbe)
 public:
  std::function<void(Engine&)> step;
  void onFrame() override { step(engine()); }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, size_t(p * double(v.size())));
  std::nth_element(v.begin(), v.begin() + long(k), v.end());
  return v[k];
}

int run(double seconds, const std::filesystem::path& dir) {
  Options options;
  options.dataDir = dir.string();
  options.seed = 11;
  options.scene = 1;
  auto app = makeApp(options, false);
  if (!app) return 1;
  app->engine->log().setEcho(false);
  PlaySession session(*app);
  std::unique_ptr<bot::BotInput> bot;
  std::vector<double> intervals;
  intervals.reserve(size_t(seconds * 300));
  Clock::time_point start{}, last{};
  const auto step = [&](Engine& e) {
    const auto now = Clock::now();
    if (last != Clock::time_point{})
      intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    if (start == Clock::time_point{}) start = now;
    last = now;
    session.beforeFrame();
    if (std::chrono::duration<double>(now - start).count() >= seconds) e.device().quit();
  };
  // No pause on focus loss: a virtual X server without a window manager gives focus as it likes.
  WindowHooks hooks{app->sprites.get(), [&](RenderSystem& render) {
                      connectRenderer(render);
                      GameObject& probe = app->engine->world().create("FrameProbe");
                      probe.keepAcrossLoads();
                      probe.add<FrameProbe>().step = step;
                    }};
  RealClock clock;
  std::optional<AppLoop> loop;
  hooks.start = [&](InputSource& window) -> AppLoop& {
    bot = std::make_unique<bot::BotInput>(*app->engine, &window);
    loop.emplace(*app->engine, clock, bot.get());
    loop->setPauseOnFocusLoss(false);
    if (const SceneLoad load = app->engine->loadSceneNow(options.scene); !load.ok())
      std::fprintf(stderr, "%s\n", load.message().c_str());
    return *loop;
  };
  const int status = runWindow(*app->engine, options, hooks);
  app->engine->input().setSource(&app->scripted);  // before the bot goes
  if (status != 0 || intervals.empty()) {
    for (const LogLine& line : app->engine->log().take()) std::fprintf(stderr, "%s\n", line.text.c_str());
    return status ? status : 1;
  }
  const double longest = *std::max_element(intervals.begin(), intervals.end());
  const double p99 = percentile(intervals, 0.99), median = percentile(intervals, 0.5);
  std::printf("window: %zu frames in %.0f s (%.0f a second), %d runs, %d through the menu\n",
              intervals.size() + 1, seconds, double(intervals.size()) / seconds, session.runs(),
              session.menuVisits());
  std::printf("frame to frame: median %.2f ms, 99th percentile %.2f ms, longest %.2f ms\n", median, p99,
              longest);
  printFigure("window.seconds", seconds);
  printFigure("window.frame_p99_ms", p99);
  printFigure("window.frame_max_ms", longest);
  printFigure("window.frames_per_second", double(intervals.size()) / seconds);
  return 0;
}

}  // namespace
}  // namespace sky

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "usage: window_frames [seconds > 0]\n");
    return 2;
  }
  const auto dir =
      std::filesystem::temp_directory_path() / ("skyhop-bench-window-" + std::to_string(::getpid()));
  const int status = sky::run(seconds, dir);
  std::filesystem::remove_all(dir);
  return status;
}
