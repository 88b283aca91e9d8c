// Two copies of the game on one settings file, 1000 rounds: each round starts two crash writers that
// write keys of their own, ends each at a random moment by a kill or a quit, and checks the file,
// while a reader polls it. Prints what was lost, damaged or seen half-written (all should be 0).
// Usage: bench_store_two_copies [rounds] [seed]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "tools/store_crash/two_copies.h"
#include "tools/store_crash/writer_process.h"

namespace {

std::filesystem::path makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "skyhop-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  sky::store_crash::TwoCopyOptions options;
  options.rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
  options.seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : std::random_device{}();
  if (options.rounds <= 0) {
    std::fprintf(stderr, "usage: bench_store_two_copies [rounds > 0] [seed]\n");
    return 2;
  }
  const std::filesystem::path dir = makeTempDir();
  if (dir.empty()) {
    std::fprintf(stderr, "bench_store_two_copies: cannot make a temporary folder\n");
    return 1;
  }
  const sky::store_crash::TwoCopyFigures f =
      sky::store_crash::runTwoCopies(sky::store_crash::writerPath(), dir, options);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);

  std::printf("two copies on one settings file (seed %u)\n", options.seed);
  std::printf("  rounds                     %d (%d kills, %d quits; both copies wrote in %d)\n", f.rounds,
              f.kills, f.quits, f.bothWroteRounds);
  std::printf("  writes completed           %ld\n", f.writes);
  std::printf("  rounds with a lost key     %d\n", f.lostKeyRounds);
  std::printf("  damaged files seen         %d\n", f.damagedFiles);
  std::printf("  partial reads seen         %d of %d reads\n", f.partialReads, f.reads);
  std::printf("  temp files after a round   %d at most; %d after one more open\n", f.mostTempFiles,
              f.tempFilesAfterOpen);
  for (const std::string& problem : f.problems) std::printf("  problem: %s\n", problem.c_str());
  return f.lostKeyRounds || f.damagedFiles || f.partialReads || !f.problems.empty() ? 1 : 0;
}
