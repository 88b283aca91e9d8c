// levelcheck: grows the run scene's levels for many seeds and reports every gap the keyboard cannot
// cross. Exit code 0 when every level is climbable, 1 when one is not, 2 on bad arguments.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/flags.h"
#include "tools/levelcheck/grow.h"
#include "tools/levelcheck/hazards.h"
#include "tools/levelcheck/reach.h"

namespace {

using namespace sky::levelcheck;

// The help texts in flags() repeat these defaults by hand, so change both together.
struct Options {
  long seeds = 300;
  long first = 1;
  float height = 300;
  std::string rules = "AB";
  int threads = 0;                    // 0: one per core
  float speed = -1;                   // units/s; < 0: the scene's keyboard speed
  float reaction = 0.35f;             // seconds the player keeps still from the start
  int show = 20;                      // gaps listed per rule set
  bool dump = false;                  // print what stands around each gap
  std::vector<std::string> harmless;  // hazard kinds left out
};

const char* kUsage =
    "usage: levelcheck [options]\n"
    "  grows the run scene's level for seeds S..S+N-1 under each rule set up to height H and\n"
    "  reports every gap that the keyboard's sideways speed (or U units/s) cannot cross.";

const char* kNotes =
    "  --harmless leaves out hazards of these kinds (flames, enemies, saws), to see which\n"
    "  kind the gaps owe to.\n";

// A comma-separated list of hazard kinds.
bool kinds(std::string_view list, std::vector<std::string>& out) {
  // An unknown kind makes the whole option fail, though kinds before it are already appended; main
  // stops on a failed parse, so the partial list is not used.
  const auto& known = hazardKinds();
  for (std::string_view kind : sky::splitAt(list, ',')) {
    if (std::find(known.begin(), known.end(), kind) == known.end()) return false;
    out.emplace_back(kind);
  }
  return true;
}

// The returned parser writes through references into the options, so they must outlive it.
sky::Flags flags(Options& o) {
  sky::Flags f("levelcheck", kUsage, kNotes);
  f.integer("--seeds", "N", "levels per rule set (300)", o.seeds, 1, 10'000'000);
  f.integer("--first", "S", "the first seed (1)", o.first, 0, long(UINT32_MAX));
  f.number("--height", "H", "the height to climb to (300)", o.height, 0, 1e5, true);
  // The comma expression stores the text only once it has matched one of the three spellings, then
  // yields true.
  f.custom("--rules", "A|B|AB", "the rule sets to grow (AB)",
           [&o](std::string_view t) { return (t == "A" || t == "B" || t == "AB") && (o.rules = t, true); });
  f.integer("--threads", "T", "worker threads (one per core)", o.threads, 1, 256);
  f.number("--speed", "U", "sideways speed in units/s (the scene's keyboard speed)", o.speed, 0, 30, true);
  f.number("--reaction", "S", "the player keeps still for S seconds from the start (0.35; 0: steers at once)",
           o.reaction, 0, 5);
  f.integer("--show", "N", "gaps listed per rule set (20)", o.show, 0, 1'000'000);
  f.on("--dump", "list the surfaces and hazards around each gap (* = landed on)", o.dump);
  f.custom("--harmless", "KIND,...", "leave out hazards of these kinds",
           [&o](std::string_view t) { return kinds(t, o.harmless); });
  return f;
}

struct Job {
  uint32_t seed;
  bool ruleSetB;
};

// Owns its gaps and text, because the level they came from is gone once the worker moves to its
// next job.
struct Finding {
  Job job;
  std::vector<Gap> gaps;
  std::string dump;
};

// The surfaces and hazards within a few units of each gap.
std::string around(const Level& level, const Climb& c) {
  std::string out;
  char line[200];
  for (const Gap& g : c.gaps) {
    // For a gap from 100 up to 103 the band is 96 to 107. A surface is judged by its top alone, a
    // hazard by whether its box reaches into the band. Bands of nearby gaps can overlap, and what
    // they share is then listed for each.
    const float lo = g.fromTop - 4, hi = g.toTop + 4;
    for (size_t i = 0; i < level.surfaces.size(); ++i) {
      const Surface& s = level.surfaces[i];
      if (s.box.top < lo || s.box.top > hi) continue;
      // The landed-on marks run parallel to the level's surfaces, so the climb must come from this
      // same level.
      std::snprintf(line, sizeof line, "    %c %-14s x %6.2f .. %6.2f  top %8.2f  force %4.1f%s\n",
                    c.landedOn[i] ? '*' : ' ', s.name.c_str(), s.box.left, s.box.right, s.box.top,
                    s.jumpForce, s.once ? "  once" : "");
      out += line;
    }
    for (const Rect& h : level.hazards)
      if (h.top >= lo && h.bottom <= hi) {
        std::snprintf(line, sizeof line, "      hazard         x %6.2f .. %6.2f  y %8.2f .. %8.2f\n", h.left,
                      h.right, h.bottom, h.top);
        out += line;
      }
  }
  return out;
}

// One exists per rule set. Workers change it only while holding the lock; main reads it after they
// have all ended.
struct Tally {
  long levels = 0, unclimbable = 0;
  long pickupsInHarm = 0, levelsWithPickupsInHarm = 0;
  std::vector<Finding> findings;
};

// Writes into the caller's buffer and returns it, so the call can stand inside a printf argument
// list. Infinity means that no sideways speed is enough.
const char* speedText(float s, char* buf, size_t n) {
  if (std::isinf(s))
    std::snprintf(buf, n, "beyond any sideways speed");
  else
    std::snprintf(buf, n, "needs %.2f units/s", s);
  return buf;
}

void printGap(const Finding& f, const Gap& g) {
  char speed[48];
  std::printf(
      "  seed %u rule set %c at height %.2f: %.2f up, %.2f across (%s at x %.2f to %s at x %.2f), %s\n",
      f.job.seed, f.job.ruleSetB ? 'B' : 'A', g.fromTop, g.up(), g.across(), g.fromName.c_str(), g.fromX,
      g.toName.c_str(), g.toX, speedText(g.speedNeeded, speed, sizeof speed));
}

// Harder gaps first: the one that needs the most sideways speed, then the taller.
bool harder(const Gap& a, const Gap& b) {
  // Infinity exceeds every finite speed, so an uncrossable gap outranks the rest; between two of
  // those the height decides.
  if (a.speedNeeded != b.speedNeeded) return a.speedNeeded > b.speedNeeded;
  return a.up() > b.up();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  sky::Flags args = flags(o);
  if (!args.parse(argc, argv)) {
    std::fprintf(stderr, "%s\n", args.error().c_str());
    return 2;
  }
  if (args.helpAsked()) {
    std::fputs(args.help().c_str(), stdout);
    return 0;
  }
  // One flat list holds all seeds of one rule set, then those of the next. With AB and 300 seeds,
  // jobs 0 to 299 use A and 300 to 599 use B.
  std::vector<Job> jobs;
  for (char r : o.rules)
    for (long s = 0; s < o.seeds; ++s) jobs.push_back({uint32_t(o.first + s), r == 'B'});
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. The cap of
  // 64 applies only to this automatic choice.
  const int threads =
      o.threads > 0 ? o.threads : int(std::max(1u, std::min(std::thread::hardware_concurrency(), 64u)));

  Tally tally[2];
  std::mutex lock;
  // Workers share this counter; its atomic increment gives each job index to exactly one of them.
  std::atomic<size_t> next{0};
  std::string error;
  auto worker = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      const Job job = jobs[i];
      Grown g = growLevel(job.seed, job.ruleSetB, o.height + 12, o.harmless);  // a margin above the goal
      Climb c;
      if (g.error.empty()) {
        // The override has to come before climb, which takes the speed from the jumper.
        if (o.speed > 0) g.jumper.sideSpeed = o.speed;
        c = climb(g.level, g.jumper, o.height, o.reaction);
      }
      // Taken only after the level is grown and climbed, so that slow work runs in parallel. It is
      // held to the end of the iteration, covering the error, the tallies and the dump.
      std::lock_guard<std::mutex> hold(lock);
      if (!g.error.empty()) {
        error = g.error;
        // Moving the counter to the end stops the others: each finishes the job it has, then finds
        // no index left. If several fail, the last message stored is the one reported.
        next = jobs.size();
        return;
      }
      // The flag serves as the index: false is 0 for A, true is 1 for B.
      Tally& t = tally[job.ruleSetB];
      ++t.levels;
      if (const int inHarm = pickupsInHarm(g.level)) {
        t.pickupsInHarm += inHarm;
        ++t.levelsWithPickupsInHarm;
      }
      if (!c.gaps.empty()) {
        ++t.unclimbable;
        // Built before the gaps are moved out in the next statement, because around() reads them.
        std::string dump = o.dump ? around(g.level, c) : "";
        t.findings.push_back({job, std::move(c.gaps), std::move(dump)});
      }
    }
  };
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  // One failed load discards all tallies, even those of levels already checked.
  if (!error.empty()) {
    std::fprintf(stderr, "levelcheck: the run scene did not load:\n%s\n", error.c_str());
    return 2;
  }

  long levels = 0, unclimbable = 0, inHarm = 0;
  // These point into the findings vectors. That holds because each vector is sorted before any
  // pointer to it is taken, and none changes afterwards.
  const Finding* worst = nullptr;
  const Gap* worstGap = nullptr;
  for (int r = 0; r < 2; ++r) {
    Tally& t = tally[r];
    // Skips a rule set that was not asked for, which also keeps the percentage below from dividing
    // by zero.
    if (t.levels == 0) continue;
    // Threads finish in varying order; sorting by seed makes the report the same on each run.
    std::sort(t.findings.begin(), t.findings.end(),
              [](const Finding& a, const Finding& b) { return a.job.seed < b.job.seed; });
    std::printf("rule set %c: %ld levels to height %.0f, %ld unclimbable (%.2f %%)\n", r ? 'B' : 'A',
                t.levels, o.height, t.unclimbable, 100.0 * double(t.unclimbable) / double(t.levels));
    int shown = 0;
    for (const Finding& f : t.findings) {
      if (shown < o.show && !f.dump.empty()) std::printf("%s", f.dump.c_str());
      for (const Gap& g : f.gaps) {
        // The count rises for unlisted gaps too: with a limit of 20 and 23 gaps, the line after
        // the loop says 3 more. The worst gap is likewise sought among all of them, so it may be
        // one that was not listed.
        if (shown++ < o.show) printGap(f, g);
        if (!worstGap || harder(g, *worstGap)) worst = &f, worstGap = &g;
      }
    }
    if (shown > o.show) std::printf("  ... and %d more gaps\n", shown - o.show);
    std::printf("rule set %c: %ld coins or power-ups inside a deadly box, in %ld levels\n", r ? 'B' : 'A',
                t.pickupsInHarm, t.levelsWithPickupsInHarm);
    levels += t.levels;
    unclimbable += t.unclimbable;
    inHarm += t.pickupsInHarm;
  }
  if (worstGap) {
    std::printf("worst gap:\n");
    printGap(*worst, *worstGap);
  } else {
    std::printf("worst gap: none\n");
  }
  std::printf("%ld levels checked, %ld unclimbable, %ld coins or power-ups inside a deadly box\n", levels,
              unclimbable, inHarm);
  // A pickup inside a deadly box is enough for exit code 1, even when every level can be climbed.
  return unclimbable == 0 && inHarm == 0 ? 0 : 1;
}
