// Two real processes write keys of their own into one settings file, ended at random by a kill or a
// quit, while this process polls the file: no copy may lose the other's keys, and no read may see
// anything but a whole file.
#include <gtest/gtest.h>

#include <random>

#include "tests/common/temp_dir.h"
#include "tools/store_crash/two_copies.h"
#include "tools/store_crash/writer_process.h"

namespace sky {
namespace {

TEST(StoreTwoCopies, NeitherCopyLosesTheOthersKeysAndReadersSeeWholeFiles) {
  const std::string exe = store_crash::writerPath();
  ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
  test::TempDir dir;
  store_crash::TwoCopyOptions options;
  options.rounds = 200;
  options.seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(options.seed));
  const store_crash::TwoCopyFigures figures = store_crash::runTwoCopies(exe, dir.path(), options);
  for (const std::string& problem : figures.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(figures.lostKeyRounds, 0);
  EXPECT_EQ(figures.damagedFiles, 0);
  EXPECT_EQ(figures.partialReads, 0) << "of " << figures.reads << " reads";
  EXPECT_GT(figures.bothWroteRounds, 0) << "the copies never overlapped";
  EXPECT_GT(figures.reads, 0);
  EXPECT_EQ(figures.tempFilesAfterOpen, 0) << "killed writers' temporary files outlived the next open";
  std::printf(
      "%d rounds (%d kills, %d quits), %d with both copies writing, %ld writes, %d reads, %d temp files "
      "at most after a round\n",
      figures.rounds, figures.kills, figures.quits, figures.bothWroteRounds, figures.writes, figures.reads,
      figures.mostTempFiles);
}

}  // namespace
}  // namespace sky
