// Kills a process that rewrites a settings file at random moments, hundreds of times over the same
// file, and checks after each kill that the file is a complete one of a single generation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine/platform/log.h"
#include "engine/store/store.h"
#include "engine/store/store_format.h"
#include "tests/common/temp_dir.h"
#include "tests/common/test_seed.h"
#include "tools/store_crash/crash_keys.h"
#include "tools/store_crash/two_copies.h"
#include "tools/store_crash/writer_process.h"

namespace sky {
namespace {

using store_crash::countTempFiles;
using store_crash::describe;
using store_crash::floatFor;
using store_crash::keyName;
using store_crash::kKeyCount;
using store_crash::WriterEnd;
using store_crash::writerPath;
using store_crash::WriterProcess;

constexpr int kKills = 250;
constexpr int kMaxDelayUs = 20000;  // most kills land mid-loop; a few land before the first write

// The single generation every key of the file holds; -1 when there is no file. Sets `problem` when
// the file is damaged, empty, or mixes generations.
int fileGeneration(const std::filesystem::path& file, std::string& problem) {
  if (!std::filesystem::exists(file)) return -1;
  const ParsedStore parsed = parseStore(test::readFile(file));
  if (!parsed.ok()) problem = "damaged file: " + parsed.error;
  if (parsed.data.ints.size() != kKeyCount || parsed.data.floats.size() != kKeyCount)
    problem += " holds " + std::to_string(parsed.data.ints.size() + parsed.data.floats.size()) + " values";
  if (!problem.empty()) return -1;
  const int g = parsed.data.ints[0].second;
  for (int i = 0; i < kKeyCount; ++i) {
    const auto& [intKey, intValue] = parsed.data.ints[size_t(i)];
    const auto& [floatKey, floatValue] = parsed.data.floats[size_t(i)];
    if (intKey != keyName(i) || floatKey != keyName(i))
      problem = "unexpected key " + intKey + " / " + floatKey;
    if (intValue != g || floatValue != floatFor(g)) problem = "mixed generations at " + keyName(i);
  }
  return g;
}

WriterEnd runAndKill(const std::string& exe, const std::filesystem::path& file,
                     std::chrono::microseconds delay) {
  WriterProcess writer(exe, file);
  std::this_thread::sleep_for(delay);
  writer.signal(SIGKILL);
  return writer.finish();
}

TEST(StoreCrash, AKillAtAnyMomentLeavesTheOldFileOrTheNewOne) {
  const std::string exe = writerPath();
  ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
  test::TempDir dir;
  const std::filesystem::path file = dir / "settings.txt";
  const unsigned seed = test::testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, kMaxDelayUs);

  int onDisk = 0;  // generation of the file; 0 while there is none
  int unreported = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const WriterEnd run = runAndKill(exe, file, std::chrono::microseconds(delayUs(rng)));
    ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
        << "kill " << kill << ": the writer " << describe(run.status);
    for (size_t i = 0; i < run.reported.size(); ++i)
      ASSERT_EQ(run.reported[i], onDisk + 1 + int(i))
          << "kill " << kill << ": it did not resume from the file";
    const int reported = run.reported.empty() ? onDisk : run.reported.back();

    std::string problem;
    const int g = fileGeneration(file, problem);
    ASSERT_TRUE(problem.empty()) << "kill " << kill << ": " << problem;
    if (g < 0) {
      ASSERT_EQ(reported, 0) << "kill " << kill << ": the file vanished after generation " << reported;
      continue;
    }
    // A reported generation is on disk; the one after it may be too, when the kill fell between the
    // rename and the report.
    ASSERT_TRUE(g == reported || g == reported + 1)
        << "kill " << kill << ": file holds " << g << ", reported " << reported;
    unreported += g == reported + 1;
    onDisk = g;
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().string().find(".damaged-"), std::string::npos) << entry.path().filename();
  EXPECT_GT(onDisk, 0) << "the writer never completed a write";
  EXPECT_LE(countTempFiles(file), 1) << "each start removes what earlier kills left";
  Log log;
  log.setEcho(false);
  Store store;
  store.open(file, log);
  store.waitIdle();
  EXPECT_EQ(countTempFiles(file), 0);
  std::printf("%d kills, %d generations written, %d kills between a rename and its report\n", kKills, onDisk,
              unreported);
}

}  // namespace
}  // namespace sky
