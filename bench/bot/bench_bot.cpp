// The bot's figures: how high it climbs over seeded runs of each rule set (median and 90th
// percentile), and what ends its runs. A fall is judged with the level check's model: was there a
// way up from the bot's last landing (the bot's fault), or none from there although the level is
// climbable (a dead end the bot chose), or is the level itself unclimbable below that height?
// Prints figures; nothing here is a pass or a fail.
//   bench_bot [--runs N] [--first S] [--jobs J] [--height H] [--seconds T] [--reaction MS] [--human]
//             [--list]
// The bot keeps still for its reaction time (350 ms unless --reaction says otherwise) at the start
// of a run and when a lift ends. --human plays as a person would: a reaction of 0.25 to 0.35 s, an
// aim off by up to 0.15 units, keys held for whole frames, and only what the screen shows; it prints
// the difficulty as a person meets it, run length and height at the 10th, 50th and 90th percentile.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/bot_runs.h"
#include "app/flags.h"
#include "bench/common/figure.h"
#include "game/bot/bot_input.h"
#include "tools/levelcheck/grow.h"
#include "tools/levelcheck/reach.h"

namespace sky {
namespace {

struct BenchOptions {
  int runs = 200;
  int first = 1;
  int jobs = 0;          // 0: one per core, at most 8
  float height = 1e9f;   // a run that gets this high stops there
  double seconds = 600;  // ... or that lasts this long: ten minutes of play
  bool list = false;     // print every run
  float reaction = 0.35f;
  bool human = false;
};

struct Result {
  uint32_t seed = 0;
  bool ruleSetB = false;
  BotRun run;
  std::string verdict;  // for falls: "open-way", "dead-end", "level"
};

// A fall: could the keyboard have climbed on from the last landing, and can the level be climbed
// from its start to the height of the fall?
std::string judgeFall(App& app, const Result& r) {
  using namespace levelcheck;
  constexpr float kAhead = 8;  // a way up counts when it gets this far above the last landing
  Level level = readLevel(app.engine->world());
  const Jumper jumper = readJumper(app.engine->world());
  level.startX = r.run.landedX;
  level.startY = r.run.landedY;
  if (climb(level, jumper, r.run.landedY + kAhead).gaps.empty()) return "open-way";
  const Grown grown = growLevel(r.seed, r.ruleSetB, r.run.height + 12);
  if (!grown.error.empty()) return "level";
  return climb(grown.level, grown.jumper, r.run.height).gaps.empty() ? "dead-end" : "level";
}

std::string serialise(const Result& r) {
  char line[256];
  std::snprintf(line, sizeof line, "%u %d %.9g %.9g %s %s\n", r.seed, int(r.ruleSetB), double(r.run.height),
                r.run.seconds, r.run.death.empty() ? "-" : r.run.death.c_str(),
                r.verdict.empty() ? "-" : r.verdict.c_str());
  return line;
}

void work(const BenchOptions& o, const std::vector<Result>& jobs, size_t from, size_t step, int out) {
  // The workers' log lines would only interleave; the figures are what matter.
  if (FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
  const auto dir =
      std::filesystem::temp_directory_path() / ("skyhop-bench-bot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  sky::Options opts;
  opts.dataDir = dir.string();
  auto game = makeApp(opts, true);
  if (!game) _exit(1);
  game->engine->log().setEcho(false);
  BotRunLimits limits;
  limits.height = o.height;
  limits.seconds = o.seconds;
  for (size_t i = from; i < jobs.size(); i += step) {
    Result r = jobs[i];
    r.run = playBotRun(*game, r.seed, r.ruleSetB, limits, [&](bot::BotInput& b) {
      b.settings().reactionSeconds = o.reaction;
      if (o.human) b.playLikeAPerson({.seed = r.seed * 2 + uint32_t(r.ruleSetB) + 1});
    });
    if (r.run.death == "fell") r.verdict = judgeFall(*game, r);
    const std::string line = serialise(r);
    if (write(out, line.data(), line.size()) < 0) break;
  }
  game.reset();
  std::filesystem::remove_all(dir);
  _exit(0);
}

}  // namespace
}  // namespace sky

int main(int argc, char** argv) {
  using namespace sky;
  BenchOptions o;
  int reactionMs = 350;
  Flags flags("bench_bot", "usage: bench_bot [options]");
  flags.integer("--runs", "N", "seeded runs of each rule set (200)", o.runs, 1, 10'000'000);
  flags.integer("--first", "S", "the first seed (1)", o.first, 0,
                std::numeric_limits<int>::max() - 10'000'000);
  flags.integer("--jobs", "J", "processes (one per core, at most 8)", o.jobs, 1, 256);
  flags.number("--height", "H", "a run that gets this high stops there", o.height, 0, 1e9, true);
  flags.number("--seconds", "T", "... or that lasts this long (600)", o.seconds, 0, 1e9, true);
  flags.integer("--reaction", "MS", "the bot keeps still this long at a start (350)", reactionMs, 0, 5000);
  flags.on("--human", "play as a person would", o.human);
  flags.on("--list", "print every run", o.list);
  if (!flags.parse(argc, argv)) {
    std::fprintf(stderr, "%s\n", flags.error().c_str());
    return 2;
  }
  if (flags.helpAsked()) {
    std::fputs(flags.help().c_str(), stdout);
    return 0;
  }
  o.reaction = float(reactionMs) / 1000;
  const int jobs = o.jobs > 0 ? o.jobs : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  std::vector<Result> work;
  for (int b = 0; b < 2; ++b)
    for (int s = 0; s < o.runs; ++s) work.push_back({uint32_t(o.first + s), b == 1, BotRun{}, ""});

  const auto started = std::chrono::steady_clock::now();
  std::vector<std::pair<pid_t, int>> children;
  for (int j = 0; j < jobs; ++j) {
    int pipes[2];
    if (pipe(pipes) != 0) return 1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(pipes[0]);
      sky::work(o, work, size_t(j), size_t(jobs), pipes[1]);
    }
    close(pipes[1]);
    children.push_back({pid, pipes[0]});
  }
  std::vector<Result> done;
  for (auto& [pid, fd] : children) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(fd);
    waitpid(pid, nullptr, 0);
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
      Result r;
      unsigned seed = 0;
      int b = 0;
      double h = 0, secs = 0;
      char death[64] = "", verdict[64] = "";
      if (std::sscanf(text.c_str() + at, "%u %d %lf %lf %63s %63s", &seed, &b, &h, &secs, death, verdict) !=
          6)
        continue;
      r.seed = seed;
      r.ruleSetB = b != 0;
      r.run.height = float(h);
      r.run.seconds = secs;
      r.run.death = std::strcmp(death, "-") == 0 ? "" : death;
      r.verdict = std::strcmp(verdict, "-") == 0 ? "" : verdict;
      done.push_back(r);
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::sort(done.begin(), done.end(), [](const Result& a, const Result& b) {
    return a.ruleSetB != b.ruleSetB ? b.ruleSetB : a.seed < b.seed;
  });
  if (o.list)
    for (const Result& r : done)
      std::printf("  seed %u rule set %c: height %.0f after %.0f s, %s %s\n", r.seed, r.ruleSetB ? 'B' : 'A',
                  double(r.run.height), r.run.seconds, r.run.death.empty() ? "alive" : r.run.death.c_str(),
                  r.verdict.c_str());

  const char* who = o.human ? "human-like bot" : "bot";
  for (int b = 0; b < 2; ++b) {
    std::vector<float> heights;
    std::vector<double> lengths;
    std::map<std::string, int> deaths, falls;
    double seconds = 0;
    int early = 0;  // runs that ended in their first 2 s
    for (const Result& r : done) {
      if (r.ruleSetB != (b == 1)) continue;
      heights.push_back(r.run.height);
      lengths.push_back(r.run.seconds);
      seconds += r.run.seconds;
      ++deaths[r.run.death.empty() ? "none (alive at the time limit)" : r.run.death];
      if (!r.run.death.empty() && r.run.seconds <= 2) ++early;
      if (!r.verdict.empty()) ++falls[r.verdict];
    }
    if (heights.empty()) continue;
    std::sort(heights.begin(), heights.end());
    std::sort(lengths.begin(), lengths.end());
    auto at = [&](double q) { return heights[size_t(q * double(heights.size() - 1) + 0.5)]; };
    auto lengthAt = [&](double q) { return lengths[size_t(q * double(lengths.size() - 1) + 0.5)]; };
    std::printf(
        "%s, rule set %c: %zu seeded runs (seeds %d..%d), height median %.0f, 90th percentile %.0f, "
        "lowest %.0f, highest %.0f; %.0f s of game time in all\n",
        who, b ? 'B' : 'A', heights.size(), o.first, o.first + o.runs - 1, double(at(0.5)), double(at(0.9)),
        double(heights.front()), double(heights.back()), seconds);
    std::printf(
        "  height 10th / 50th / 90th percentile: %.0f / %.0f / %.0f; run length %.1f / %.1f / %.1f s\n",
        double(at(0.1)), double(at(0.5)), double(at(0.9)), lengthAt(0.1), lengthAt(0.5), lengthAt(0.9));
    std::printf("  runs that ended in their first 2 s: %d\n", early);
    const std::string set = std::string(o.human ? "human." : "bot.") + (b ? "b." : "a.");
    sky::printFigure((set + "median").c_str(), double(at(0.5)));
    sky::printFigure((set + "p90").c_str(), double(at(0.9)));
    if (o.human) {
      sky::printFigure((set + "p10").c_str(), double(at(0.1)));
      sky::printFigure((set + "seconds.median").c_str(), lengthAt(0.5));
    }
    std::printf("  ended by:");
    for (auto& [cause, n] : deaths) std::printf(" %s %d,", cause.c_str(), n);
    std::printf("\n");
    if (!falls.empty()) {
      std::printf("  falls:");
      for (auto& [verdict, n] : falls) std::printf(" %s %d,", verdict.c_str(), n);
      std::printf(
          " (open-way: the keyboard could climb on from the last landing; dead-end: it could not, "
          "though the level is climbable; level: the level is not)\n");
    }
  }
  std::printf("bot runs: %zu in %.1f s of wall time on %d processes\n", done.size(), wall, jobs);
  return 0;
}
