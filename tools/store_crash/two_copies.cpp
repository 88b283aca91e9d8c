/*
 * Starts two writer processes on one settings file in each round, signals each at a random moment
 * and compares what the file then holds with what the writers reported. Meanwhile a polling thread
 * reads the same file across all rounds and counts the reads that were not whole. The rounds
 * depend on each other: the generation each copy left in the file is remembered and is where that
 * copy must resume in the next round. The poller's counts are taken over after its thread has
 * ended.
 */
#include "tools/store_crash/two_copies.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <unordered_map>

#include "engine/platform/log.h"
#include "engine/store/store.h"
#include "engine/store/store_disk.h"
#include "engine/store/store_format.h"
#include "tools/store_crash/crash_keys.h"
#include "tools/store_crash/writer_process.h"

namespace sky::store_crash {
namespace {

// A copy's index here is also its index in the endings, the writer ends and `known_`.
constexpr std::array<const char*, 2> kCopies = {"A", "B"};
constexpr size_t kMaxProblems = 10;

// Returns false when the file can't be opened, which is how callers tell a missing file from an
// empty one. The descriptor stays on the file it opened even if another is renamed over the name,
// so the chunks of a long read don't mix two versions.
bool readWhole(const std::filesystem::path& file, std::string& text) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[8192];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(fd);
  return true;
}

// Polls the file on its own thread; every read must be one complete file holding whole generations.
class Poller {
 public:
  explicit Poller(std::filesystem::path file) : file_(std::move(file)), thread_([this] { run(); }) {}
  ~Poller() { stop(); }
  // Can be called twice: Rounds::run() stops the poller to get final counts, and the destructor
  // then finds nothing to join.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int reads() const { return reads_; }
  int partial() const { return partial_; }

 private:
  void run() {
    while (!stop_) {
      std::string text;
      // Before the first write there is no file to open, and such a try counts neither as a read
      // nor as partial.
      if (readWhole(file_, text)) {
        ++reads_;
        const ParsedStore parsed = parseStore(text);
        bool whole = parsed.ok();
        // Generation 0, a copy with no keys yet, passes as whole; -1 fails the read.
        for (const char* copy : kCopies) whole = whole && copyGeneration(parsed.data, copy) >= 0;
        partial_ += !whole;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20));  // leave the writers a core
    }
  }

  std::filesystem::path file_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reads_{0};
  std::atomic<int> partial_{0};
  // Declared last so that it starts last: run() uses the members above as soon as the thread
  // exists.
  std::thread thread_;
};

struct Ending {
  int sig = SIGKILL;
  std::chrono::microseconds at{0};
};

class Rounds {
 public:
  Rounds(const std::string& exe, const std::filesystem::path& dir, const TwoCopyOptions& options)
      : exe_(exe), dir_(dir), file_(dir / "settings.txt"), options_(options), rng_(options.seed) {}

  TwoCopyFigures run() {
    Poller poller(file_);
    for (int round = 0; round < options_.rounds; ++round) runRound(round);
    poller.stop();
    figures_.reads = poller.reads();
    figures_.partialReads = poller.partial();
    figures_.tempFilesAfterOpen = tempFilesAfterOneMoreOpen();
    return figures_;
  }

 private:
  void runRound(int round) {
    round_ = round;
    ++figures_.rounds;
    std::array<Ending, 2> endings;
    for (Ending& ending : endings) ending = pickEnding();
    std::array<WriterProcess, 2> copies = {WriterProcess(exe_, file_, kCopies[0]),
                                           WriterProcess(exe_, file_, kCopies[1])};
    // The endings count from the moment both copies have written once: they overlap in every
    // round, however slowly a loaded machine starts them.
    for (WriterProcess& copy : copies) copy.awaitReport();
    const auto start = std::chrono::steady_clock::now();
    // The earlier ending goes first, whichever copy it belongs to. With A at 5000 us and B at 2000
    // us, B is signalled at 2000 and A at 5000; both are measured from `start`, so the first wait
    // doesn't push back the second.
    const size_t first = endings[0].at <= endings[1].at ? 0 : 1;
    for (size_t k : {first, 1 - first}) {
      std::this_thread::sleep_until(start + endings[k].at);
      copies[k].signal(endings[k].sig);
    }
    // Both processes have ended before the file is looked at, so the check sees its final state
    // for the round.
    std::array<WriterEnd, 2> ends = {copies[0].finish(), copies[1].finish()};
    checkFile(endings, ends);
    countDamagedAside();
    figures_.mostTempFiles = std::max(figures_.mostTempFiles, countTempFiles(file_));
  }

  // Draws the signal, then the moment, from the one seeded generator, so a seed repeats the same
  // endings in the same order, though not the same interleaving of the processes.
  Ending pickEnding() {
    Ending ending;
    ending.sig = std::bernoulli_distribution(options_.quitChance)(rng_) ? SIGTERM : SIGKILL;
    ending.at = std::chrono::microseconds(
        std::uniform_int_distribution<int>(options_.minRoundUs, options_.maxRoundUs)(rng_));
    (ending.sig == SIGTERM ? figures_.quits : figures_.kills) += 1;
    return ending;
  }

  void checkFile(const std::array<Ending, 2>& endings, const std::array<WriterEnd, 2>& ends) {
    std::string text;
    const bool exists = readWhole(file_, text);
    // A missing file is treated as one without keys: both copies then read as generation 0, which
    // is a loss for a copy that has reported any.
    const ParsedStore parsed = exists ? parseStore(text) : ParsedStore{};
    if (exists && !parsed.ok()) {
      ++figures_.damagedFiles;
      problem("the file is damaged: " + parsed.error);
      std::filesystem::remove(file_);  // start the next round afresh
      // With the file gone, the next writers start again from generation 1.
      known_ = {0, 0};
      return;
    }
    bool lost = false;
    int wrote = 0;
    for (size_t k = 0; k < kCopies.size(); ++k) {
      // Must come before `known_[k]` is updated below, as it compares the reports with the
      // generation the previous round left.
      checkEnd(k, endings[k], ends[k]);
      // A copy that reported nothing must at least still have its keys from earlier rounds. If the
      // last report is 7, the file may hold 7 or 8; 6, 9 or -1 marks the round as lost.
      const int reported = ends[k].reported.empty() ? known_[k] : ends[k].reported.back();
      const int g = copyGeneration(parsed.data, kCopies[k]);
      figures_.writes += long(ends[k].reported.size());
      wrote += !ends[k].reported.empty();
      // The reported generation is on disk; the next one may be too, when the end fell between a
      // rename and its report.
      if (g < reported || g > reported + 1) {
        lost = true;
        problem(std::string("copy ") + kCopies[k] + " reported generation " + std::to_string(reported) +
                ", the file holds " + (g < 0 ? "an incomplete or mixed set" : std::to_string(g)));
      }
      // A mixed set leaves the last good generation as the base for the next round.
      if (g >= 0) known_[k] = g;
    }
    // Counts the round once, even when both copies lost keys.
    figures_.lostKeyRounds += lost;
    figures_.bothWroteRounds += wrote == 2;
  }

  // A copy must end by the signal it was sent or, for SIGTERM, with exit status 0. Its reports
  // must run on without a gap from the file: if the last round left 12, they are 13, 14, 15 and so
  // on.
  void checkEnd(size_t k, const Ending& ending, const WriterEnd& end) {
    const int status = end.status;
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == ending.sig;  // SIGTERM before its handler
    const bool quit = ending.sig == SIGTERM && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!killed && !quit) problem(std::string("copy ") + kCopies[k] + " " + describe(status));
    for (size_t i = 0; i < end.reported.size(); ++i)
      if (end.reported[i] != known_[k] + 1 + int(i)) {
        problem(std::string("copy ") + kCopies[k] + " did not resume from the file");
        break;
      }
  }

  void countDamagedAside() {
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (entry.path().filename().string().find(".damaged-") == std::string::npos) continue;
      ++figures_.damagedFiles;
      problem("a copy moved aside " + entry.path().filename().string());
      // Removed so that the next round doesn't count it again.
      std::filesystem::remove_all(entry.path());
    }
  }

  // The writers and the poller have ended by now, so the count shows which temporary files remain
  // after one undisturbed open and close.
  int tempFilesAfterOneMoreOpen() {
    Log log;
    log.setEcho(false);
    Store store;
    store.open(file_, log);
    store.waitIdle();
    store.close();
    return countTempFiles(file_);
  }

  // Texts beyond the limit are dropped, while the counters in `figures_` go on counting.
  void problem(const std::string& what) {
    if (figures_.problems.size() < kMaxProblems)
      figures_.problems.push_back("round " + std::to_string(round_) + ": " + what);
  }

  const std::string exe_;
  const std::filesystem::path dir_;
  const std::filesystem::path file_;
  const TwoCopyOptions options_;
  std::mt19937 rng_;
  std::array<int, 2> known_ = {0, 0};  // each copy's generation in the file
  int round_ = 0;
  TwoCopyFigures figures_;
};

}  // namespace

// Key 0's integer sets the generation the other keys are held to. If it is missing or 0, every key
// must be absent from both maps, or the result is -1. If it is 5, a key holding 5 and 4.5 instead
// of 5 and 5.5 also gives -1.
int copyGeneration(const StoreData& data, const std::string& copy) {
  std::unordered_map<std::string, int32_t> ints(data.ints.begin(), data.ints.end());
  std::unordered_map<std::string, float> floats(data.floats.begin(), data.floats.end());
  const auto first = ints.find(keyName(0, copy));
  const int g = first == ints.end() ? 0 : first->second;
  for (int i = 0; i < kKeyCount; ++i) {
    const auto intAt = ints.find(keyName(i, copy));
    const auto floatAt = floats.find(keyName(i, copy));
    const bool absent = intAt == ints.end() && floatAt == floats.end();
    if (g == 0 ? !absent : (absent || intAt->second != g || floatAt->second != floatFor(g))) return -1;
  }
  return g;
}

// `file` needs a folder part: for a bare name parent_path() is empty and the iterator throws.
int countTempFiles(const std::filesystem::path& file) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    count += tempFileOwner(file, entry.path().filename().string()) >= 0;
  return count;
}

// Each call starts with both copies at generation 0, so `dir` must not hold a settings file with
// their keys from an earlier call; the first round would report that they did not resume.
TwoCopyFigures runTwoCopies(const std::string& exe, const std::filesystem::path& dir,
                            const TwoCopyOptions& options) {
  return Rounds(exe, dir, options).run();
}

}  // namespace sky::store_crash
