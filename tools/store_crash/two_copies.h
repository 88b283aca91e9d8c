#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/store_format.h"

// Rounds of two crash writers sharing one settings file, ended at random by a kill or a quit, while
// a reader polls the file. Run by the store's tests (a few hundred rounds) and its benchmark.
namespace sky::store_crash {

struct TwoCopyOptions {
  int rounds = 200;
  unsigned seed = 1;
  int minRoundUs = 1000;  // each copy is signalled at a random moment between these
  int maxRoundUs = 12000;
  double quitChance = 0.25;  // SIGTERM (the writer quits as the game does) instead of SIGKILL
};

struct TwoCopyFigures {
  int rounds = 0;
  int lostKeyRounds = 0;    // rounds after which a copy's reported keys were missing or older
  int damagedFiles = 0;     // unparsable files after a round, and files a copy moved aside
  int partialReads = 0;     // polled reads that were not one whole file of whole generations
  int reads = 0;            // polled reads of an existing file
  int bothWroteRounds = 0;  // rounds in which both copies completed a write
  int kills = 0;
  int quits = 0;
  long writes = 0;                    // completed writes the copies reported
  int mostTempFiles = 0;              // temporary files beside the file after a round (killed writers')
  int tempFilesAfterOpen = -1;        // after the last round and one more open
  std::vector<std::string> problems;  // the first few, with the round
};

/// Runs the rounds on "<dir>/settings.txt" with the crash writer `exe`.
TwoCopyFigures runTwoCopies(const std::string& exe, const std::filesystem::path& dir,
                            const TwoCopyOptions& options);

/// The generation all of `copy`'s keys hold in `data`: 0 when it has none, -1 when some are missing
/// or they disagree.
int copyGeneration(const StoreData& data, const std::string& copy);

/// Number of temporary files of `file` in its folder.
int countTempFiles(const std::filesystem::path& file);

}  // namespace sky::store_crash
