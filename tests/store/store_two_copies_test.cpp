// Two copies of the game on one settings file. In this process, the test holds both copies'
// writers at each step of their saves and plays every order of those steps: no copy may lose the
// other's keys, and no read between two steps may see anything but a whole file. Then two real
// processes, ended at random by a kill or a quit while this process polls the file.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/store/store.h"
#include "tests/common/temp_dir.h"
#include "tests/common/test_seed.h"
#include "tests/store/save_gate.h"
#include "tools/store_crash/crash_keys.h"
#include "tools/store_crash/two_copies.h"
#include "tools/store_crash/writer_process.h"

namespace sky {
namespace {

using store_crash::copyGeneration;
using store_crash::floatFor;
using store_crash::keyName;
using store_crash::kKeyCount;

// One copy of the game: its store, held at each step of its saves, and the generation its own
// keys hold in memory.
struct Copy {
  Copy(const std::filesystem::path& file, std::string copyName) : name(std::move(copyName)) {
    log.setEcho(false);
    store.open(file, log);
    store.setLockPatience(std::chrono::milliseconds(0));  // a lock held is a failed save at once
    store.setSaveSteps(gate.steps());
  }
  ~Copy() { gate.open(); }  // before the store closes

  void setGeneration(int g) {
    generation = g;
    for (int i = 0; i < kKeyCount; ++i) {
      store.setInt(keyName(i, name), g);
      store.setFloat(keyName(i, name), floatFor(g));
    }
  }
  // The generation of `other`'s keys this copy reads, or -1 for a mix.
  int sees(const Copy& other) const {
    const int g = store.getInt(keyName(0, other.name), 0);
    for (int i = 0; i < kKeyCount; ++i)
      if (store.getInt(keyName(i, other.name), 0) != g ||
          store.getFloat(keyName(i, other.name), 0) != (g ? floatFor(g) : 0.0f))
        return -1;
    return g;
  }

  std::string name;
  test::SaveGate gate;
  Log log;
  Store store;  // last: closed before the gate and the log go
  int generation = 0;
  SaveStep at = SaveStep::Ended;
  bool saving = false;
};

class Interleaving {
 public:
  explicit Interleaving(const std::filesystem::path& file) : file_(file) {}

  // Both copies save a new generation; `order`'s bits pick which one takes its next step (bit 0
  // first), and once they run out the copies take turns.
  void playRound(unsigned order) {
    clock_ += 1.0;
    lockedFirst_ = false;
    for (auto& copy : copies_) {
      copy->setGeneration(copy->generation + 1);
      startSave(*copy);
    }
    for (int turn = 0; copies_[0]->saving || copies_[1]->saving; ++turn) {
      const size_t wanted = turn < kOrderBits ? (order >> turn) & 1 : size_t(turn) & 1;
      step(copies_[wanted]->saving ? wanted : 1 - wanted);
      checkFile(order);
    }
    for (size_t k = 0; k < 2; ++k)
      EXPECT_EQ(lastOnDisk_[k], copies_[k]->generation) << "order " << order << ": " << copies_[k]->name;
    const Copy& last = *copies_[lastWriter_];
    const Copy& other = *copies_[1 - lastWriter_];
    EXPECT_EQ(last.sees(other), other.generation) << "order " << order << ": the copy that saved last "
                                                  << "read the other's keys from the file";
  }

  static constexpr int kOrderBits = 6;  // the other copy's lock tried at each step of the first's save
  int lockMisses = 0;
  std::array<int, 2> firstToLock = {0, 0};

 private:
  void startSave(Copy& copy) {
    copy.store.tick(clock_);  // the change is due: the store posts it
    copy.saving = true;
    copy.at = copy.gate.reached();
    EXPECT_EQ(copy.at, SaveStep::Locking);
  }

  // One step of `copy`'s save; after its end, the copy's own retry when the save failed.
  void step(size_t k) {
    Copy* copy = copies_[k].get();
    if (copy->at != SaveStep::Ended) {
      if (copy->at == SaveStep::Renaming) lastWriter_ = k;
      copy->at = copy->gate.next();
      if (copy->at == SaveStep::Locked && !lockedFirst_) {
        lockedFirst_ = true;
        ++firstToLock[k];
      }
      return;
    }
    const uint64_t writes = copy->store.writeCount();
    copy->gate.release();
    copy->store.waitIdle();
    if (copy->store.writeCount() > writes) {
      copy->saving = false;
      return;
    }
    // The other copy held the lock: the values wait in memory for the retry, on the game's clock.
    ++lockMisses;
    clock_ += Store::kRetryInterval;
    startSave(*copy);
  }

  // Between any two steps a reader finds one whole file, and neither copy's keys go back.
  void checkFile(unsigned order) {
    const std::string text = test::readFile(file_);
    if (text.empty()) return;  // not written yet
    const ParsedStore parsed = parseStore(text);
    ASSERT_TRUE(parsed.ok()) << "order " << order << ": " << parsed.error;
    for (size_t k = 0; k < 2; ++k) {
      const int g = copyGeneration(parsed.data, copies_[k]->name);
      EXPECT_GE(g, lastOnDisk_[k]) << "order " << order << ": " << copies_[k]->name << "'s keys went back "
                                   << "or are a mix";
      lastOnDisk_[k] = std::max(g, lastOnDisk_[k]);
    }
  }

  std::filesystem::path file_;
  std::array<std::unique_ptr<Copy>, 2> copies_ = {std::make_unique<Copy>(file_, "A"),
                                                  std::make_unique<Copy>(file_, "B")};
  std::array<int, 2> lastOnDisk_ = {0, 0};
  size_t lastWriter_ = 0;     // the copy that renamed its file last
  bool lockedFirst_ = false;  // in this round
  double clock_ = 0;
};

TEST(StoreTwoCopies, EveryOrderOfTwoCopiesSaveStepsLosesNothing) {
  test::TempDir dir;
  Interleaving play(dir / "settings.txt");
  for (unsigned order = 0; order < (1u << Interleaving::kOrderBits); ++order) play.playRound(order);
  EXPECT_GT(play.lockMisses, 0) << "no save ever met the other copy's lock";
  EXPECT_GT(play.firstToLock[0], 0);
  EXPECT_GT(play.firstToLock[1], 0);
}

TEST(StoreTwoCopies, NeitherCopyLosesTheOthersKeysAndReadersSeeWholeFiles) {
  const std::string exe = store_crash::writerPath();
  ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
  test::TempDir dir;
  store_crash::TwoCopyOptions options;
  options.rounds = 100;  // every round overlaps: as many as about half of 200 did by chance
  options.seed = test::testSeed();
  SCOPED_TRACE("seed " + std::to_string(options.seed));
  const store_crash::TwoCopyFigures figures = store_crash::runTwoCopies(exe, dir.path(), options);
  for (const std::string& problem : figures.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(figures.lostKeyRounds, 0);
  EXPECT_EQ(figures.damagedFiles, 0);
  EXPECT_EQ(figures.partialReads, 0) << "of " << figures.reads << " reads";
  EXPECT_EQ(figures.bothWroteRounds, figures.rounds) << "each round ends after both copies wrote";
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
