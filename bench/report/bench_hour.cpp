// An hour of play headless by the game's bot, as fast as it runs: run after run to each death and its retry,
// every fifth through the menu. Prints the resident memory minute by minute (it should stay flat after the
// first minute), the peak of live objects, the heap allocations of frames that made no object, the headless
// frame times and the speed. Nothing here is a pass or a fail. Usage: bench_hour [minutes of game time,
// default 60]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/setup.h"
#include "bench/common/figure.h"
#include "bench/common/metered_bot.h"
#include "bench/physics/heap_count.h"
#include "bench/report/play_session.h"

namespace sky {
namespace {

using Clock = std::chrono::steady_clock;
// Each frame is given 1/60 s of game time, so 3600 frames make one minute however fast they really
// run.
constexpr int kFramesPerMinute = 60 * 60;
constexpr int kSettleFrames = 60;  // after a scene load, a second of first draws and first texts

// Takes the second number of statm, the resident pages, and multiplies it by the page size. Both
// counts start at 0, so a file that can't be opened gives 0 MB.
double residentMb() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Works on its own copy, because nth_element reorders the values. Of 200 values, p = 0.99 picks
// index 198 in ascending order; p = 1 would give 200, which is clamped to 199.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, size_t(p * double(v.size())));
  std::nth_element(v.begin(), v.begin() + long(k), v.end());
  return v[k];
}

struct Figures {
  std::vector<double> rssByMinute;
  std::vector<double> frameMs;
  long peakObjects = 0, quietFrames = 0, allocatingFrames = 0, allocations = 0;
  double wallSeconds = 0;
};

Figures play(App& app, int minutes) {
  Figures f;
  // Reserved for the whole run because the push_back below falls between the two heap counts: a
  // vector that grew there would be counted as an allocation of the game's frame.
  f.frameMs.reserve(size_t(minutes) * kFramesPerMinute);
  f.rssByMinute.reserve(size_t(minutes) + 1);
  Engine& e = *app.engine;
  PlaySession session(app);
  MeteredBot player(e, &app.scripted);
  e.input().setSource(&player);
  int settle = kSettleFrames;
  const auto start = Clock::now();
  for (long frame = 0; frame < long(minutes) * kFramesPerMinute; ++frame) {
    // The button presses come before the counters and the clock are read, so their cost is in
    // neither the frame time nor the allocations.
    session.beforeFrame();
    const int scene = e.activeScene();
    const uint64_t made = e.world().made();
    const long before = heapAllocations();
    const auto t = Clock::now();
    e.frame(1.0 / 60);
    f.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    // What the bot reports as its own is taken off, to leave the allocations of the game's frame.
    const long allocated = heapAllocations() - before - player.allocations();
    f.peakObjects = std::max(f.peakObjects, long(e.world().count()));
    // Any object made during the frame restarts the wait, not only a change of scene. The frame
    // itself uses up the first of the 60, so it and the next 59 are left out and the one after can
    // count as quiet.
    if (e.world().made() != made || e.activeScene() != scene) settle = kSettleFrames;
    if (settle > 0) {
      --settle;
    } else {
      ++f.quietFrames;
      f.allocatingFrames += allocated > 0;
      f.allocations += allocated;
    }
    // One sample at the end of each full minute, the first after frame index 3599, so there are as
    // many samples as minutes.
    if ((frame + 1) % kFramesPerMinute == 0) f.rssByMinute.push_back(residentMb());
  }
  f.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The bot is a local of this function, so the engine must stop pointing at it before it goes.
  e.input().setSource(&app.scripted);
  std::printf("%d runs, %d of them ended through the menu\n", session.runs(), session.menuVisits());
  return f;
}

// Needs at least two samples: the range that skips the first minute would otherwise be empty and
// its minimum could not be read. The lower limit in main ensures this.
void report(const Figures& f, int minutes) {
  std::printf("resident memory by minute (MB):");
  for (double mb : f.rssByMinute) std::printf(" %.1f", mb);
  std::printf("\n");
  const auto later = f.rssByMinute.begin() + 1;
  const double low = *std::min_element(later, f.rssByMinute.end());
  const double high = *std::max_element(later, f.rssByMinute.end());
  std::printf("after the first minute: %.1f to %.1f MB (%.2f MB apart)\n", low, high, high - low);
  std::printf("peak live objects: %ld\n", f.peakObjects);
  std::printf(
      "frames that made no object (a second after each scene load aside): %ld, %ld allocated, %.3f "
      "allocations per frame\n",
      f.quietFrames, f.allocatingFrames, f.quietFrames ? double(f.allocations) / double(f.quietFrames) : 0.0);
  std::printf("headless frame: longest %.2f ms, 99th percentile %.3f ms\n",
              *std::max_element(f.frameMs.begin(), f.frameMs.end()), percentile(f.frameMs, 0.99));
  std::printf("%d minutes of game time in %.1f s of wall time, %.0fx real time\n", minutes, f.wallSeconds,
              minutes * 60 / f.wallSeconds);
  printFigure("hour.minutes", minutes);
  printFigure("hour.rss_first_minute_mb", f.rssByMinute.front());
  printFigure("hour.rss_spread_mb", high - low);
  // With 60 samples this is index 30, the end of minute 31. The growth is last minus middle, so it
  // is negative when memory shrank.
  const double half = f.rssByMinute[f.rssByMinute.size() / 2];
  std::printf("over the second half: %.2f MB more\n", f.rssByMinute.back() - half);
  printFigure("hour.rss_second_half_growth_mb", f.rssByMinute.back() - half);
  printFigure("hour.peak_objects", double(f.peakObjects));
  printFigure("hour.allocating_quiet_frames", double(f.allocatingFrames));
  printFigure("hour.quiet_frames", double(f.quietFrames));
  printFigure("hour.allocations_per_quiet_frame",
              f.quietFrames ? double(f.allocations) / double(f.quietFrames) : 0.0);
  printFigure("hour.speed", minutes * 60 / f.wallSeconds);
}

}  // namespace
}  // namespace sky

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 60;
  // Text that is no number becomes 0 in atoi and ends here too.
  if (minutes < 2) {
    std::fprintf(stderr, "usage: bench_hour [minutes of game time, at least 2]\n");
    return 2;
  }
  const auto dir =
      std::filesystem::temp_directory_path() / ("skyhop-bench-hour-" + std::to_string(::getpid()));
  // Stays 1 if the app can't be made or the scene load returns something other than empty.
  int status = 1;
  {
    sky::Options options;
    options.dataDir = dir.string();
    options.seed = 11;
    // Lives only in this block, so the app is destroyed before its data directory is removed.
    auto app = sky::makeApp(options, true);
    if (app) {
      app->engine->log().setEcho(false);
      if (app->load(1).empty()) {
        sky::report(sky::play(*app, minutes), minutes);
        status = 0;
      }
      app->engine->store().close();
    }
  }
  std::filesystem::remove_all(dir);
  return status;
}
