/*
 * Checks the settings store against real files in temporary folders: values and defaults, when
 * saves happen, damaged or unreadable files, failed writes, and two copies sharing one file. Most
 * file tests change values, ask for a save with saveSoon(), tick() or close(), and let waitIdle()
 * see the writer finish before they look at the disk. Results are read back through parseStore or
 * a second store opened on the same file, so a value still held in memory cannot pass for a saved
 * one. Log lines above Info count as part of the result. Failures come from outside the store: a
 * process-wide file size limit, file permissions, a lock held by the test, a gate on the writer's
 * steps and a global read hook.
 */
#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

#include "engine/store/store_disk.h"
#include "engine/store/store_format.h"
#include "engine/store/store_share.h"
#include "tests/common/temp_dir.h"
#include "tests/store/save_gate.h"

namespace sky {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Compares floats by their bits, because == is too lax and too strict here: it takes 0.0f and
// -0.0f as equal, though they differ in the sign bit, and never finds a NaN equal to itself.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// Texts of the pending lines above Info, oldest line of the list first. Looking does not empty the
// log, so counts add up over a test: three damaged files opened with one log give three.
std::vector<std::string> warnings(const Log& log) {
  std::vector<std::string> out;
  for (const LogLine& line : log.pending())
    if (line.level != LogLevel::Info) out.push_back(line.text);
  return out;
}

// Tells whether a file was replaced or rewritten between two looks: a file renamed into place
// brings another inode, and a write in place moves the time.
struct FileStamp {
  ino_t inode = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// A file that cannot be examined gives the zero stamp, and two zero stamps are equal. A test that
// expects "unchanged" must therefore first check that the inode is not 0.
FileStamp stampOf(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  // The seconds are widened to 64 bits before the multiplication, so the product cannot overflow a
  // narrower time type. 2 s and 5 ns become 2000000005.
  return {st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// While it lives, this process cannot write a file past `bytes`: a disk that fills up mid-write.
class FileSizeLimit {
 public:
  // The limit holds for the whole process, so it also meets the store's writer on its own thread.
  // A test must wait for the writer inside the limit's scope.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Ignored before the limit is lowered: in the other order a write in between could end the
    // test process.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of a signal
    rlimit limit = old_;
    // Only the soft limit moves. The hard one stays as it was, since a process without privileges
    // could not raise it again in the destructor.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the constructor in reverse: the limit goes back first, so no write can meet it once the
  // signal has its old handler again.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  // A copy would put the old limit back when it dies, while the first object still counts on the
  // low one.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

// Names in the folder beside the settings file that are neither it nor its lock file.
std::vector<std::string> leftovers(const std::filesystem::path& file) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    // The lock file is expected to stay beside the settings file, so it is no leftover.
    if (entry.path() != file && entry.path() != lockFileFor(file)) names.push_back(name);
  }
  // A directory is listed in no particular order; sorting keeps failure messages the same from run
  // to run.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a folder, a file path in it and a quiet log. A store declared in a test body is
// destroyed before these members, so its last save still finds the folder and can still log.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() { log.setEcho(false); }

  /// A second store on the same file, as the next launch of the game would see it.
  void reopen(Store& other, Log& otherLog) {
    otherLog.setEcho(false);
    other.open(file, otherLog);
  }

  TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialized in the order of
  // their declaration. The file itself does not exist until a test or a store writes it.
  std::filesystem::path file = dir / "settings.txt";
  Log log;
};

// A store that was never opened works in memory: a missing key reads as 0, or as the default the
// caller passes, and there is no file behind it.
TEST(StoreMemory, FreshStoreReadsDefaults) {
  Store store;
  EXPECT_EQ(store.getInt("Player Coins"), 0);
  EXPECT_EQ(store.getInt("Player Coins", 7), 7);
  EXPECT_EQ(bits(store.getFloat("Player Score")), bits(0.0f));
  EXPECT_EQ(store.getFloat("Rocket multiplier", 1.0f), 1.0f);
  EXPECT_TRUE(store.file().empty());
  EXPECT_FALSE(store.isOpen());
}

// One name can hold an int and a float at once. Reading the type that was not set gives the
// default, with no conversion: after setInt of 5 the float still reads 1.5.
TEST(StoreMemory, TypesAreKeptApart) {
  Store store;
  store.setInt("Player Score", 5);
  EXPECT_EQ(store.getFloat("Player Score", 1.5f), 1.5f);
  store.setFloat("Player Score", 250.5f);
  EXPECT_EQ(store.getInt("Player Score", -1), 5);
  EXPECT_EQ(store.getFloat("Player Score"), 250.5f);
  store.setFloat("Player Coins", 3.0f);
  EXPECT_EQ(store.getInt("Player Coins", 9), 9);
}

// Case, inner spaces and spaces at either end all count. The -1 default shows that the lookup
// missed, since the stored value is 120.
TEST(StoreMemory, KeysAreExactStrings) {
  Store store;
  store.setInt("Player Coins", 120);
  for (const char* other : {"player coins", "PlayerCoins", "Player Coins ", " Player Coins", "Player  Coins"})
    EXPECT_EQ(store.getInt(other, -1), -1) << '"' << other << '"';
  EXPECT_EQ(store.getInt(std::string("Player Coins")), 120);
  // The view is the first 12 characters, "Player Coins", and is followed by a comma instead of a
  // terminating zero. A lookup that ignored the view's length would search for the longer text.
  EXPECT_EQ(store.getInt(std::string_view("Player Coins, more").substr(0, 12)), 120)
      << "a view into a longer text";
}

TEST(StoreMemory, LastWriteWins) {
  Store store;
  store.setInt("replays", 1);
  store.setInt("replays", 0);
  // Minus zero, then zero: the two are equal under ==, so a store that skipped "equal" values that
  // way would keep the sign bit. The check on the bits would show it.
  store.setFloat("Player Score", -0.0f);
  store.setFloat("Player Score", 0.0f);
  EXPECT_EQ(store.getInt("replays", 9), 0);
  EXPECT_EQ(bits(store.getFloat("Player Score", 1.0f)), bits(0.0f));
}

// Neither a periodic save, an asked-for one nor closing may create a file when nothing was set,
// and a missing file is no cause for a warning.
TEST_F(StoreTest, MissingFileIsAFreshStoreAndNothingIsWrittenUntilAChange) {
  Store store;
  store.open(file, log);
  EXPECT_EQ(store.file(), file);
  EXPECT_EQ(store.getInt("Player Coins"), 0);
  store.tick(1.0);
  store.saveSoon();
  store.close();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(store.writeCount(), 0u);
  EXPECT_TRUE(warnings(log).empty());
}

TEST_F(StoreTest, ValuesSurviveARestart) {
  {
    Store store;
    store.open(file, log);
    store.setInt("Player Coins", 120);
    store.setInt("Player Score", -7);  // same key, other map
    // The float next above 2, which is 2 + 2^-22. Written with six digits it would come back as
    // plain 2, so the file must carry enough digits to restore it.
    store.setFloat("Player Score", 2.0000002f);
    store.setInt("Tutorial", 1);
  }  // the destructor saves
  Store again;
  Log againLog;
  reopen(again, againLog);
  EXPECT_EQ(again.getInt("Player Coins"), 120);
  EXPECT_EQ(again.getInt("Player Score"), -7);
  EXPECT_EQ(bits(again.getFloat("Player Score")), bits(2.0000002f));
  EXPECT_EQ(again.getInt("Tutorial"), 1);
  EXPECT_EQ(again.intKeys(), (std::vector<std::string>{"Player Coins", "Player Score", "Tutorial"}));
  EXPECT_EQ(again.floatKeys(), (std::vector<std::string>{"Player Score"}));
  EXPECT_TRUE(warnings(againLog).empty());
}

// More keys, and longer ones, than the store's first block of key memory holds; the same store
// opened again on the file frees them all and takes them anew.
TEST_F(StoreTest, ThousandsOfLongKeysSurviveARestartAndAReopen) {
  // Some 50 characters before the number, more than the usual std::string implementations keep
  // inside the object.
  const auto key = [](int i) {
    return "a key long enough to need room of its own, number " + std::to_string(i);
  };
  constexpr int kKeys = 3000;
  {
    Store store;
    store.open(file, log);
    for (int i = 0; i < kKeys; ++i) {
      store.setInt(key(i), i);
      // Quarters up to 749.75 are exact in a float, so the comparison after the restart can ask
      // for equality.
      store.setFloat(key(i), float(i) / 4);
    }
    store.saveSoon();
    store.waitIdle();
    store.setInt(key(7), -7);  // after a save, so the second write merges with the file
    store.open(file, log);     // closes (saving) and loads again into the same maps
    EXPECT_EQ(store.getInt(key(7)), -7);
    EXPECT_EQ(store.getInt(key(kKeys - 1)), kKeys - 1);
  }
  Store again;
  Log againLog;
  reopen(again, againLog);
  ASSERT_EQ(again.intKeys().size(), size_t(kKeys));
  ASSERT_EQ(again.floatKeys().size(), size_t(kKeys));
  for (int i = 0; i < kKeys; ++i) {
    // Asserts instead of expects: the first wrong key ends the test, where a broken reload would
    // otherwise print thousands of failures.
    ASSERT_EQ(again.getInt(key(i)), i == 7 ? -7 : i) << i;
    ASSERT_EQ(again.getFloat(key(i)), float(i) / 4) << i;
  }
  EXPECT_TRUE(warnings(log).empty());
}

TEST_F(StoreTest, FloatsAndOddKeysSurviveARestartBitForBit) {
  using L = std::numeric_limits<float>;
  // Ten additions do not reach 2 exactly. 0.1f is 838860.8125 steps of 2^-23, and each of the
  // first nine sums rounds that up to 838861; the tenth lands on 2.0000002. A value grown by such
  // steps must come back with its rounding error intact.
  float upgraded = 1.0f;
  for (int i = 0; i < 10; ++i) upgraded += 0.1f;
  // Values that lose bits easily when written as text, and keys that need care in a line-based
  // file: quotes, a backslash, UTF-8, a tab and a newline. The "pi...ce" literal is split because
  // c and e are hex digits, and the \xa8 escape would swallow them.
  const std::pair<std::string, float> cases[] = {
      {"Borrocopter multiplier", upgraded},
      {"Rocket multiplier", 1.1f},
      {"tenth", 0.1f},
      {"sum", 0.1f + 0.2f},
      {"minus zero", -0.0f},
      {"denormal", L::denorm_min()},
      {"big denormal", std::nextafter(L::min(), 0.0f)},
      {"largest", L::max()},
      {"big", 1e30f},
      {"inf", L::infinity()},
      {"say \"hi\" \\ back", 3.25f},
      {"pi\xc3\xa8"
       "ce \xf0\x9f\x8e\x88",
       -1.5f},
      {"tab\tnewline\n", 8.0f},
  };
  {
    Store store;
    store.open(file, log);
    for (const auto& [key, value] : cases) store.setFloat(key, value);
    store.close();
  }
  Store again;
  Log againLog;
  reopen(again, againLog);
  // 42 is none of the values above, so a key that was lost fails the check instead of matching the
  // default.
  for (const auto& [key, value] : cases) EXPECT_EQ(bits(again.getFloat(key, 42.0f)), bits(value)) << key;
  EXPECT_TRUE(warnings(againLog).empty());
}

// Asks only that the value is still a NaN, not that its payload bits are the same. A lost key
// would read as 0 and fail.
TEST_F(StoreTest, NanSurvivesARestartAsNan) {
  {
    Store store;
    store.open(file, log);
    store.setFloat("Player Score", std::numeric_limits<float>::quiet_NaN());
  }
  Store again;
  Log againLog;
  reopen(again, againLog);
  EXPECT_TRUE(std::isnan(again.getFloat("Player Score")));
}

TEST_F(StoreTest, AnUnchangedValueWritesNothing) {
  Store store;
  store.open(file, log);
  store.setInt("Player Coins", 120);
  store.setFloat("Player Score", 2.0000002f);
  store.setFloat("Rocket multiplier", 0.0f);
  store.saveSoon();
  store.waitIdle();
  ASSERT_EQ(store.writeCount(), 1u);
  const FileStamp before = stampOf(file);
  // Without a file, both stamps would be zero and the comparison below would prove nothing.
  ASSERT_NE(before.inode, 0u);

  store.setInt("Player Coins", 120);
  store.setFloat("Player Score", 2.0000002f);
  store.setFloat("Rocket multiplier", 0.0f);
  // Long past the quarter second between periodic saves, so the interval cannot be what holds the
  // write back.
  store.tick(100.0);
  store.saveSoon();
  store.waitIdle();
  EXPECT_EQ(store.writeCount(), 1u);
  // The write count is the store's own word; the stamp shows from outside that the file was not
  // touched.
  EXPECT_EQ(stampOf(file), before);

  store.setFloat("Rocket multiplier", -0.0f);  // equal as a number, not bit-equal: a change
  store.saveSoon();
  store.waitIdle();
  EXPECT_EQ(store.writeCount(), 2u);
  store.close();
  EXPECT_EQ(store.writeCount(), 2u) << "close has nothing left to write";
}

// The times are seconds handed in by the caller, so the test needs no sleeping. waitIdle() comes
// before each look at the count, because the writing itself happens in the background.
TEST_F(StoreTest, TickWritesAtMostFourTimesASecond) {
  Store store;
  store.open(file, log);
  // A tick with nothing to save must not start the quarter second: the change made next is written
  // at the same time, 10.0.
  store.tick(10.0);
  store.waitIdle();
  EXPECT_EQ(store.writeCount(), 0u) << "nothing changed";

  store.setInt("normal_ad", 1);
  store.tick(10.0);
  store.waitIdle();
  EXPECT_EQ(store.writeCount(), 1u) << "the first change is written at once";

  store.setInt("normal_ad", 2);
  store.tick(10.1);
  store.tick(10.2);
  store.waitIdle();
  EXPECT_EQ(store.writeCount(), 1u) << "too soon after the last write";
  // Exactly a quarter second after the write at 10.0, and that is enough: the bound is inclusive.
  store.tick(10.25);
  store.waitIdle();
  EXPECT_EQ(store.writeCount(), 2u);

  store.setInt("normal_ad", 3);
  // Times that are not finite must neither save nor be remembered as the last time. Otherwise
  // later ticks would be compared with NaN or infinity, and periodic saving could stop for good.
  store.tick(std::numeric_limits<double>::quiet_NaN());
  store.tick(std::numeric_limits<double>::infinity());
  store.tick(4.0);  // the clock jumped back: saving resumes a quarter second later
  store.waitIdle();
  EXPECT_EQ(store.writeCount(), 2u);
  // 0.3 s after the 4.0 that the clock fell back to. Measured from the last write, at 10.25, the
  // wait would have lasted another six seconds.
  store.tick(4.3);
  store.waitIdle();
  EXPECT_EQ(store.writeCount(), 3u);
  EXPECT_TRUE(warnings(log).empty());
}

// The tick at 1.01 comes 0.01 s after a write and may not save. saveSoon() does so anyway, which
// makes two writes, and the second store finds the 3.
TEST_F(StoreTest, SaveSoonIgnoresTheQuarterSecond) {
  Store store;
  store.open(file, log);
  store.setInt("Player_Skin", 2);
  store.tick(1.0);
  store.waitIdle();
  store.setInt("Player_Skin", 3);
  store.tick(1.01);
  store.saveSoon();
  store.waitIdle();
  EXPECT_EQ(store.writeCount(), 2u);
  Store again;
  Log againLog;
  reopen(again, againLog);
  EXPECT_EQ(again.getInt("Player_Skin"), 3);
}

TEST_F(StoreTest, ChangesDuringAWriteAreNotLost) {
  Store store;
  store.open(file, log);
  // Changes values while earlier saves may still be under way. How many writes that makes depends
  // on the machine, so only the end is checked: round 200 leaves 200 * 100 + k, which is 20007 for
  // key 7.
  for (int round = 1; round <= 200; ++round) {
    for (int k = 0; k < 20; ++k) store.setInt("key " + std::to_string(k), round * 100 + k);
    store.setFloat("Player Score", float(round));
    if (round % 3 == 0) store.saveSoon();  // snapshots pile up while the writer is busy
    // Ticks are 0.3 s apart, more than the quarter second, so a periodic save is due in every
    // round.
    store.tick(round * 0.3);
  }
  EXPECT_EQ(store.getInt("key 7"), 20007) << "the game thread always reads its own writes";
  store.close();
  Store again;
  Log againLog;
  reopen(again, againLog);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(again.getInt("key " + std::to_string(k)), 20000 + k);
  EXPECT_EQ(again.getFloat("Player Score"), 200.0f);
}

// Takes the file's content from the moment of the saveSoon() call, whether or not the writer has
// started when the next value is set. The first look must find 1, and the later 2 must still count
// as unsaved.
TEST_F(StoreTest, TheFileWrittenIsTheSnapshotNotLaterValues) {
  Store store;
  store.open(file, log);
  store.setInt("Player Coins", 1);
  store.saveSoon();
  store.setInt("Player Coins", 2);  // after the snapshot: waits for the next write
  store.waitIdle();
  EXPECT_EQ(parseStore(readFile(file)).data.ints,
            (std::vector<std::pair<std::string, int32_t>>{{"Player Coins", 1}}));
  store.saveSoon();
  store.waitIdle();
  EXPECT_EQ(parseStore(readFile(file)).data.ints,
            (std::vector<std::pair<std::string, int32_t>>{{"Player Coins", 2}}));
}

TEST_F(StoreTest, MissingFoldersAreCreatedAndALeftoverTempFileIsIgnored) {
  // Neither "a" nor "b" exists yet, so the save has to create both levels.
  const std::filesystem::path deep = dir / "a" / "b" / "settings.txt";
  {
    Store store;
    store.open(deep, log);
    store.setInt("LANGUAGE", 2);
  }
  writeFile(deep.string() + ".tmp", "half a fi");  // as a crash mid-write of an older version leaves it
  Store again;
  Log againLog;
  again.open(deep, againLog);
  EXPECT_EQ(again.getInt("LANGUAGE"), 2);
  EXPECT_TRUE(warnings(againLog).empty());
  // The writer has to be idle before the folder is listed, or the check could run ahead of the
  // clean-up.
  again.waitIdle();
  EXPECT_TRUE(leftovers(deep).empty()) << leftovers(deep)[0];
}

// A process that has ended, and one that runs until the test is over.
class OtherProcesses {
 public:
  OtherProcesses() {
    dead_ = ::fork();
    // _exit, not exit: the child is a copy of the test program and must not run its exit handlers
    // or flush its copied output buffers.
    if (dead_ == 0) _exit(0);
    ::waitpid(dead_, nullptr, 0);
    // Forked after the first child was reaped. Until then that one was a zombie, whose process id
    // still exists, and it would not have passed for a dead writer.
    live_ = ::fork();
    if (live_ == 0) {
      ::pause();
      _exit(0);
    }
  }
  // pause() would wait for ever, so the child is killed, then reaped so that it does not stay
  // behind as a zombie.
  ~OtherProcesses() {
    ::kill(live_, SIGKILL);
    ::waitpid(live_, nullptr, 0);
  }
  std::string dead() const { return std::to_string(dead_); }
  std::string live() const { return std::to_string(live_); }

 private:
  pid_t dead_ = -1;
  pid_t live_ = -1;
};

TEST_F(StoreTest, OpeningRemovesTheTempFilesOfDeadWritersOnly) {
  const OtherProcesses pids;
  struct Leftover {
    std::string name;
    bool removed;
  };
  // A temp file goes when its name is complete, "settings.txt.tmp-<pid>-<number>", and that
  // process is gone; the bare ".tmp" goes too. A near miss stays, since it may belong to someone
  // else: no number, a letter after it, process id 0, or another file's name.
  const Leftover cases[] = {
      {"settings.txt.tmp-" + pids.dead() + "-0", true},
      {"settings.txt.tmp-" + pids.dead() + "-123456789", true},
      {"settings.txt.tmp", true},                          // an older version's
      {"settings.txt.tmp-" + pids.live() + "-4", false},   // a writer whose lock failed
      {"settings.txt.tmp-" + pids.dead() + "-4x", false},  // not a name the store makes
      {"settings.txt.tmp-" + pids.dead(), false},
      {"settings.txt.tmp-0-1", false},
      {"settings.txt.tmpfile", false},
      {"other.txt.tmp-" + pids.dead() + "-1", false},  // another file's
      {"settings.txt.damaged-1", false},
  };
  // A good file among the leftovers, to show that the clean-up neither removes it nor disturbs its
  // loading.
  writeFile(file, formatStore({{{"Player Coins", 4}}, {}}));
  for (const Leftover& leftover : cases) writeFile(dir / leftover.name, "half a fi");
  Store store;
  store.open(file, log);
  store.waitIdle();
  for (const Leftover& leftover : cases)
    EXPECT_EQ(std::filesystem::exists(dir / leftover.name), !leftover.removed) << leftover.name;
  EXPECT_EQ(store.getInt("Player Coins"), 4);
}

// One way for a file to be broken; `what` labels the case in failure messages.
struct Damage {
  const char* what;
  std::string text;
};

std::vector<Damage> damagedFiles() {
  const std::string good =
      formatStore({{{"Player Coins", 120}, {"Tutorial", 1}}, {{"Player Score", 2.0000002f}}});
  std::string badSum = good;
  // Makes 920 of 120: same length, still a number, so the line stays well formed and it takes the
  // checksum to notice.
  badSum[badSum.find("120")] = '9';
  std::string junk(600, '\0');
  // A fixed pattern, the same in every run: 13, 252 and so on. 7919 is odd, so any 256 bytes in a
  // row contain each byte value once, zeros and line ends included.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = char((i * 7919 + 13) % 256);
  // An empty file is damage, whereas a missing one is a fresh store. The last case has a complete
  // file at its start, so the reader may not stop at the end of the good part.
  return {
      {"truncated", good.substr(0, good.size() - 12)},
      {"truncated mid-line", good.substr(0, good.find("Tutorial"))},
      {"bad checksum", badSum},
      {"garbage text", "coins=120\nscore=2\n"},
      {"empty", ""},
      {"binary junk", junk},
      {"good file with junk after it", good + "int \"x\" 1\n"},
  };
}

TEST_F(StoreTest, DamagedFileIsMovedAsideAndTheStoreStartsFromDefaults) {
  for (const Damage& damage : damagedFiles()) {
    SCOPED_TRACE(damage.what);
    // A folder for each case, so the moved file gets the name ".damaged-1" every time.
    TempDir own;
    const std::filesystem::path path = own / "settings.txt";
    writeFile(path, damage.text);
    Log damageLog;
    damageLog.setEcho(false);
    Store store;
    store.open(path, damageLog);

    // Asserted, because the next line reads the first warning and would be out of bounds without
    // one.
    ASSERT_EQ(warnings(damageLog).size(), 1u);
    EXPECT_NE(warnings(damageLog)[0].find("damaged"), std::string::npos) << warnings(damageLog)[0];
    EXPECT_EQ(store.getInt("Player Coins"), 0);
    EXPECT_EQ(store.getFloat("Player Score"), 0.0f);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(readFile(path.string() + ".damaged-1"), damage.text) << "kept as found, for a bug report";

    // The damaged file is out of the way, so a new one can take its place, and it must open
    // without a warning.
    store.setInt("Player Coins", 5);
    store.close();
    Store again;
    Log againLog;
    againLog.setEcho(false);
    again.open(path, againLog);
    EXPECT_EQ(again.getInt("Player Coins"), 5) << "the next save works";
    EXPECT_TRUE(warnings(againLog).empty());
  }
}

// Anything but a regular file in the file's place is not read (a FIFO would hold the game at the
// open) and not saved over: one warning, the game runs on defaults, the thing stays as it is.
TEST_F(StoreTest, ANonFileInPlaceOfTheFileIsRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    // What must still stand at the path after the store was opened, told to save and closed.
    std::filesystem::file_type type;
  };
  const Case cases[] = {
      {"a folder", [](const auto& f) { std::filesystem::create_directories(f / "inside"); },
       std::filesystem::file_type::directory},
      {"a FIFO", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
       std::filesystem::file_type::fifo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    const std::filesystem::path path = here / "settings.txt";
    c.make(path);
    Log caseLog;
    caseLog.setEcho(false);
    Store store;
    store.open(path, caseLog);
    ASSERT_EQ(warnings(caseLog).size(), 1u);
    EXPECT_NE(warnings(caseLog)[0].find("not a regular file"), std::string::npos) << warnings(caseLog)[0];
    store.setInt("GRAPHICS", 1);
    // Saving is tried twice, here and in close(). close() returns false because the value could
    // not reach the disk, yet the store still reads it from memory.
    store.saveSoon();
    store.waitIdle();
    EXPECT_FALSE(store.close()) << "nothing can be saved in its place";
    // symlink_status asks for the type without opening the path; opening a FIFO to read would
    // block until a writer came.
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), c.type);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".damaged-1"));
    EXPECT_EQ(store.getInt("GRAPHICS"), 1);
  }
}

// No round changes a value, so closing writes no new file and the next round puts its junk at a
// free path. The earlier damaged files stay: round 2 finds ".damaged-1" taken and must use
// ".damaged-2".
TEST_F(StoreTest, SecondDamageGetsTheNextFreeName) {
  for (int n = 1; n <= 3; ++n) {
    writeFile(file, "junk " + std::to_string(n));
    Store store;
    store.open(file, log);
    store.close();
    EXPECT_EQ(readFile(file.string() + ".damaged-" + std::to_string(n)), "junk " + std::to_string(n));
  }
  EXPECT_EQ(warnings(log).size(), 3u);
}

TEST_F(StoreTest, UnwritableFolderWarnsOnceAndKeepsTheValues) {
  // A plain file where a folder is needed. Not even root can create something below it, so this
  // test needs no skip, unlike those that rely on permissions.
  writeFile(dir / "not-a-folder", "x");
  const std::filesystem::path path = dir / "not-a-folder" / "settings.txt";
  Store store;
  store.open(path, log);
  EXPECT_TRUE(warnings(log).empty()) << "a path that cannot exist is a fresh store";
  // One second between ticks, so the interval holds none of the attempts back: the saves fail
  // again and again, and one warning must cover them.
  for (int i = 1; i <= 20; ++i) {
    store.setInt("Player Coins", i);
    store.tick(i * 1.0);
    store.waitIdle();
  }
  store.saveSoon();
  store.close();
  EXPECT_EQ(warnings(log).size(), 1u) << "one warning, not one per attempt";
  EXPECT_EQ(store.getInt("Player Coins"), 20);
  EXPECT_EQ(store.writeCount(), 0u);
}

TEST_F(StoreTest, ReadOnlyFolderWarnsAndKeepsTheValues) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  // Read and execute without write: names in the folder can be looked up, but no file can be
  // created there.
  std::filesystem::permissions(dir.path(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  Store store;
  store.open(file, log);
  store.setInt("MUSIC", 1);
  store.saveSoon();
  store.waitIdle();
  EXPECT_EQ(warnings(log).size(), 1u);
  EXPECT_EQ(store.getInt("MUSIC"), 1);
}

TEST_F(StoreTest, AnUnreadableFileIsKeptAndReadAgainBeforeTheFirstSave) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  writeFile(file, formatStore({{{"Player Coins", 3}}, {}}));
  std::filesystem::permissions(file, std::filesystem::perms::none);
  Store store;
  store.open(file, log);
  // Warned about but not moved aside as damaged: the content was never seen, so nothing says that
  // it is bad.
  EXPECT_EQ(warnings(log).size(), 1u);
  EXPECT_EQ(store.getInt("Player Coins"), 0);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".damaged-1"));
  std::filesystem::permissions(file,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Nothing was changed here, yet the tick must still lead to another read of the file, now that
  // it can be opened. The tick after it gives the store a turn to take in what was read.
  store.tick(5.0);
  store.waitIdle();
  store.tick(6.0);
  EXPECT_EQ(store.getInt("Player Coins"), 3);
}

TEST_F(StoreTest, DiskFullWarnsThenTheNextChangeRetries) {
  Store store;
  store.open(file, log);
  store.setInt("Player Coins", 10);
  store.saveSoon();
  store.waitIdle();
  ASSERT_EQ(store.writeCount(), 1u);
  {
    // Eight bytes, too few for the whole settings file, so the write breaks off in the middle.
    const FileSizeLimit full(8);
    store.setInt("Player Coins", 11);
    store.saveSoon();
    // Must stay inside this scope: once the limit is lifted, a late writer would simply succeed.
    store.waitIdle();
  }
  ASSERT_EQ(warnings(log).size(), 1u);
  EXPECT_NE(warnings(log)[0].find("not saved"), std::string::npos) << warnings(log)[0];
  EXPECT_EQ(store.getInt("Player Coins"), 11);
  EXPECT_EQ(parseStore(readFile(file)).data.ints[0].second, 10) << "the old file is untouched";
  EXPECT_TRUE(leftovers(file).empty()) << "the half-written temporary file is gone";

  // A change to another key. The save it brings on must also carry the 11 that failed before, and
  // only then does the count go from 1 to 2, as failed writes are not counted.
  store.setFloat("Player Score", 3.5f);
  store.tick(50.0);
  store.waitIdle();
  EXPECT_EQ(store.writeCount(), 2u);
  EXPECT_EQ(warnings(log).size(), 1u);
  Store again;
  Log againLog;
  reopen(again, againLog);
  EXPECT_EQ(again.getInt("Player Coins"), 11);
  EXPECT_EQ(again.getFloat("Player Score"), 3.5f);
}

// A change stays unsaved until a write succeeds. If a failed save marked it as done, close() would
// find nothing to do and the value would be lost.
TEST_F(StoreTest, CloseRetriesAFailedWrite) {
  Store store;
  store.open(file, log);
  {
    const FileSizeLimit full(8);
    store.setInt("EFFECTS", 1);
    store.saveSoon();
    store.waitIdle();
  }
  ASSERT_EQ(warnings(log).size(), 1u);
  store.close();  // no new change, but the value never reached the disk
  Store again;
  Log againLog;
  reopen(again, againLog);
  EXPECT_EQ(again.getInt("EFFECTS"), 1);
}

// Values of a merged view, with their keys, to compare.
template <class T>
std::vector<std::pair<std::string, T>> listed(const std::vector<KeyedValue<T>>& view) {
  // Drops the third part of an entry, the number of the snapshot that carries its change, so the
  // expected lists need only keys and values.
  std::vector<std::pair<std::string, T>> out;
  for (const auto& e : view) out.emplace_back(e.key, e.value);
  return out;
}

TEST(StoreMerge, ThisCopysChangesGoOverTheFileAndNothingElseDoes) {
  const std::string both = "both", diskOnly = "disk only", changedHere = "changed here", newHere = "new here",
                    lost = "lost from disk";
  // Held against `mine` below: the int "both" carries snapshot 3, which is written, so the file's
  // 1 stands. "changed here" carries 4, so 30 replaces 3, and "new here" with 5 is added. "lost
  // from disk" is an old value, but the file lacks it, so it is put back. The float "both" carries
  // 4 and wins with 9.5.
  const StoreView onDisk = {{{both, 1}, {changedHere, 3}, {diskOnly, 2}}, {{both, 1.5f}}};
  // Snapshot 3 is on disk: a change carried by a later one is this copy's to write.
  constexpr uint64_t kWritten = 3;
  // Deliberately not in key order; the merged lists below are expected sorted by key.
  StoreView mine = {{{newHere, 40, 5}, {both, 10, kWritten}, {lost, 50, 0}, {changedHere, 30, 4}},
                    {{both, 9.5f, 4}, {changedHere, 7.5f, 2}}};
  StoreView merged;
  mergeChanges(onDisk, mine, kWritten, merged);
  EXPECT_EQ(listed(merged.ints),
            (std::vector<std::pair<std::string, int32_t>>{{"both", 1},  // another copy's value
                                                          {"changed here", 30},
                                                          {"disk only", 2},
                                                          {"lost from disk", 50},
                                                          {"new here", 40}}));
  EXPECT_EQ(listed(merged.floats),
            (std::vector<std::pair<std::string, float>>{{"both", 9.5f}, {"changed here", 7.5f}}))
      << "the maps are apart: the float \"both\" changed, the int did not";

  // The list is reused by the next save: what it held before must not show through.
  StoreView none;
  mergeChanges(StoreView{{{diskOnly, 7}}, {}}, none, kWritten, merged);
  EXPECT_EQ(listed(merged.ints), (std::vector<std::pair<std::string, int32_t>>{{"disk only", 7}}));
  EXPECT_TRUE(merged.floats.empty());
}

// Two stores on one file stand for two copies of the game: each save takes the same lock.
TEST_F(StoreTest, TwoCopiesKeepEachOthersKeysAndTheirOwnValues) {
  writeFile(file, formatStore({{{"Shared", 1}}, {}}));
  Store a, b;
  Log bLog;
  a.open(file, log);
  reopen(b, bLog);
  a.setInt("Player Coins", 120);
  a.saveSoon();
  a.waitIdle();
  // b opened the file before a saved, so it can learn of "Player Coins" only when its own save
  // reads the file again.
  b.setFloat("Player Score", 3.5f);
  b.setInt("Shared", 2);
  b.saveSoon();
  b.waitIdle();
  EXPECT_EQ(b.getInt("Player Coins"), 120) << "b took a's key from the file it saved over";
  EXPECT_EQ(a.getInt("Shared"), 1) << "a has not saved since";

  a.setInt("Shared", 1);  // the value a already holds: not a change, so b's 2 stays
  a.setInt("Tutorial", 1);
  a.saveSoon();
  a.waitIdle();
  const StoreData onDisk = parseStore(readFile(file)).data;
  EXPECT_EQ(onDisk.ints, (std::vector<std::pair<std::string, int32_t>>{
                             {"Player Coins", 120}, {"Shared", 2}, {"Tutorial", 1}}));
  EXPECT_EQ(onDisk.floats, (std::vector<std::pair<std::string, float>>{{"Player Score", 3.5f}}));
  EXPECT_EQ(a.getInt("Shared"), 2) << "a took b's value for a key it left alone";
  EXPECT_EQ(a.getFloat("Player Score"), 3.5f);

  // Both now change the same key. b's 9 reaches the file first, and a's 5 goes over it because a
  // changed the key after its own last save: the later save wins.
  b.setInt("Shared", 9);
  b.saveSoon();
  b.waitIdle();
  a.setInt("Shared", 5);
  a.saveSoon();
  a.setInt("Shared", 6);  // after the snapshot: a reads its own value, not the file's 5
  a.waitIdle();
  EXPECT_EQ(a.getInt("Shared"), 6);
  EXPECT_EQ(parseStore(readFile(file)).data.ints[1], (std::pair<std::string, int32_t>{"Shared", 5}));
  // a goes first and writes its 6. b still holds the 9 it saved earlier; as that is no new change,
  // its close must not put it back.
  a.close();
  b.close();
  EXPECT_EQ(parseStore(readFile(file)).data.ints[1], (std::pair<std::string, int32_t>{"Shared", 6}))
      << "b quit with nothing changed and kept a's last value";
  EXPECT_TRUE(warnings(log).empty());
  EXPECT_TRUE(warnings(bLog).empty());
}

// The driver's copies: a save has written the file and taken the other copy's keys when it returns.
TEST_F(StoreTest, ASynchronousSaveHasTheOtherCopysKeysWhenItReturns) {
  Store a, b;
  Log bLog;
  a.open(file, log);
  reopen(b, bLog);
  // From here on b needs no waitIdle(): the checks that follow its saves look at the file at once.
  b.setSynchronous(true);
  a.setInt("Player Coins", 120);
  a.saveSoon();
  a.waitIdle();
  b.setInt("Tutorial", 1);
  b.saveSoon();
  EXPECT_EQ(b.getInt("Player Coins"), 120);
  EXPECT_EQ(parseStore(readFile(file)).data.ints,
            (std::vector<std::pair<std::string, int32_t>>{{"Player Coins", 120}, {"Tutorial", 1}}));
  b.setInt("Tutorial", 2);
  b.tick(1.0);
  EXPECT_EQ(parseStore(readFile(file)).data.ints[1].second, 2) << "a save from tick() waits too";
}

// A save reads the file before it writes, which is how the damage is noticed in mid-game. "Player
// Coins" was already saved and is no longer a change, so writing changes alone would lose it with
// the damaged file.
TEST_F(StoreTest, AFileDamagedWhileTheGameRunsIsMovedAsideAtTheNextSave) {
  Store store;
  store.open(file, log);
  store.setInt("Player Coins", 7);
  store.saveSoon();
  store.waitIdle();
  writeFile(file, "coins=7000\n");  // a hand edit gone wrong
  store.setInt("Tutorial", 1);
  store.saveSoon();
  store.waitIdle();
  ASSERT_EQ(warnings(log).size(), 1u);
  EXPECT_NE(warnings(log)[0].find("damaged"), std::string::npos) << warnings(log)[0];
  EXPECT_EQ(readFile(file.string() + ".damaged-1"), "coins=7000\n");
  EXPECT_EQ(parseStore(readFile(file)).data.ints,
            (std::vector<std::pair<std::string, int32_t>>{{"Player Coins", 7}, {"Tutorial", 1}}))
      << "every value this copy holds, not only its last change";
}

TEST_F(StoreTest, ACopyStuckHoldingTheLockDelaysAQuitForABoundedTimeAndNothingIsWrittenWithoutIt) {
  writeFile(file, formatStore({{{"Player Coins", 500}}, {}}));
  Store store;
  store.open(file, log);
  // Lets the work that opening started finish first, so it does not compete for the lock the test
  // is about to take.
  store.waitIdle();
  store.setLockPatience(std::chrono::milliseconds(100));
  const FileLock stuck(lockFileFor(file));
  ASSERT_TRUE(stuck.held());
  // A second lock on the same file, with no patience, must fail although it is asked for by the
  // same process. If it succeeded, the store's writer would not be stopped either and the test
  // would show nothing.
  ASSERT_FALSE(FileLock(lockFileFor(file), std::chrono::milliseconds(0)).held())
      << "locks exclude in-process";
  store.setInt("Player Coins", 3);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(store.close()) << "a save, then one retry, each giving up after the patience";
  // Two attempts of 100 ms each come to about 0.2 s; the bound of 2 s leaves room for a slow
  // machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_EQ(warnings(log).size(), 1u);
  EXPECT_NE(warnings(log)[0].find("another copy"), std::string::npos) << warnings(log)[0];
  EXPECT_EQ(parseStore(readFile(file)).data.ints[0].second, 500) << "nothing written without the lock";
}

// Copy A stalls in its rename window (a slow disk, a debugger); copy B gives up on the lock and keeps
// its change in memory instead of writing; A's late rename then cannot undo B's change, which B's
// retry writes over A's file.
TEST_F(StoreTest, ACopyStalledInItsRenameWindowCannotUndoTheOthersChange) {
  Log logB;
  logB.setEcho(false);
  // Declared ahead of the stores, so it is destroyed after them: a's writer calls into the gate
  // for as long as a is open.
  test::SaveGate gateA;
  Store a, b;
  a.open(file, log);
  b.open(file, logB);
  b.waitIdle();
  b.setLockPatience(std::chrono::milliseconds(200));
  a.setSaveSteps(gateA.steps());
  // Opened however the test ends, before the stores close: A's writer must not stay stalled.
  const std::unique_ptr<test::SaveGate, void (*)(test::SaveGate*)> opened(
      &gateA, [](test::SaveGate* g) { g->open(); });
  a.setInt("Player Coins", 500);
  a.saveSoon();
  // Walks a's writer step by step to the point where it has the lock but its file is not yet in
  // place, and leaves it there. In what follows b meets a held lock on every run, however the
  // threads are scheduled.
  ASSERT_EQ(gateA.reached(), SaveStep::Locking);
  ASSERT_EQ(gateA.next(), SaveStep::Locked);
  ASSERT_EQ(gateA.next(), SaveStep::Renaming);
  b.setInt("Player Coins", 600);
  b.saveSoon();
  b.waitIdle();
  ASSERT_EQ(warnings(logB).size(), 1u);
  EXPECT_NE(warnings(logB)[0].find("values kept in memory"), std::string::npos) << warnings(logB)[0];
  EXPECT_FALSE(std::filesystem::exists(file)) << "B wrote without the lock";
  // Now a finishes its rename, and the file holds 500 while b still has 600 in memory as an
  // unsaved change.
  gateA.open();
  a.waitIdle();
  EXPECT_EQ(parseStore(readFile(file)).data.ints[0].second, 500);

  b.tick(10.0);  // the retry
  b.waitIdle();
  b.tick(10.1);
  EXPECT_EQ(parseStore(readFile(file)).data.ints[0].second, 600);
  EXPECT_EQ(b.getInt("Player Coins"), 600) << "B did not take A's older value back";
  // An unrelated change makes a save, and with it read the file. a's 500 was written long ago and
  // is no change any more, so b's 600 stays in the file and replaces the 500 in a's memory.
  a.setInt("MUSIC", 1);
  a.saveSoon();
  a.waitIdle();
  a.tick(1.0);
  EXPECT_EQ(a.getInt("Player Coins"), 600) << "A takes B's newer value after its next save";
  EXPECT_EQ(parseStore(readFile(file)).data.ints,
            (std::vector<std::pair<std::string, int32_t>>{{"MUSIC", 1}, {"Player Coins", 600}}));
}

// The errno that reads fail with, 0 for reads that work. Atomic because the test's thread sets it
// while a store's writer may be reading it.
std::atomic<int> failReadsWith{0};

// Stands in for the operating system's answer: true makes the read fail with the errno set here,
// false lets it go ahead.
bool failRead(const std::filesystem::path&) {
  errno = failReadsWith;
  return failReadsWith != 0;
}

// A read error that may pass (too many open files, a disk error, a signal, a busy device) at the
// start: the file is kept and not saved over; the first save that reads it takes its values back
// instead of the defaults the game ran on.
TEST_F(StoreTest, APassingReadErrorAtTheStartKeepsTheFileAndItsValuesComeBack) {
  const std::string good = formatStore({{{"Player Best", 7}, {"Player Coins", 500}}, {}});
  // The hook is a global, not part of one store, so it also reaches the reads made on the writer's
  // thread.
  readFailureHook = failRead;
  for (const int error : {EMFILE, EIO, EINTR, EAGAIN}) {
    SCOPED_TRACE(std::strerror(error));
    TempDir here;
    const std::filesystem::path path = here / "settings.txt";
    writeFile(path, good);
    Log caseLog;
    caseLog.setEcho(false);
    Store store;
    // Set before open(), so that the very first read fails and the store starts on defaults.
    failReadsWith = error;
    store.open(path, caseLog);
    store.setInt("Player Coins", 2);  // a change made on the defaults does not go over the file's value
    store.setInt("MUSIC", 1);
    store.tick(5.0);
    store.waitIdle();
    ASSERT_EQ(warnings(caseLog).size(), 2u) << "the open, then the save that could not read it";
    EXPECT_NE(warnings(caseLog)[0].find("kept"), std::string::npos) << warnings(caseLog)[0];
    EXPECT_EQ(store.getInt("Player Best"), 0) << "defaults meanwhile";
    EXPECT_EQ(readFile(path), good);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".damaged-1"));
    failReadsWith = 0;
    store.tick(6.5);  // the retry
    store.waitIdle();
    store.tick(6.6);
    // The file's 500 beats the 2, which was set without knowing the real value. "MUSIC" is not in
    // the file, so the change made meanwhile has nothing to give way to and is kept.
    EXPECT_EQ(store.getInt("Player Coins"), 500);
    EXPECT_EQ(store.getInt("Player Best"), 7);
    EXPECT_EQ(store.getInt("MUSIC"), 1);
    EXPECT_EQ(parseStore(readFile(path)).data.ints,
              (std::vector<std::pair<std::string, int32_t>>{
                  {"MUSIC", 1}, {"Player Best", 7}, {"Player Coins", 500}}));
  }
  readFailureHook = nullptr;
}

// The store refuses what would make a file its own reader calls damaged.
TEST_F(StoreTest, AKeyTheFileCouldNotHoldIsRefused) {
  Store store;
  store.open(file, log);
  // The length limit counts bytes and is inclusive: a key one byte longer is refused with false, a
  // key of exactly that length is taken.
  EXPECT_FALSE(store.setInt(std::string(kMaxStoreKeyBytes + 1, 'k'), 1));
  EXPECT_TRUE(store.setInt(std::string(kMaxStoreKeyBytes, 'k'), 1));
  const size_t perKey = storeLineBytesAtMost(kMaxStoreKeyBytes);
  size_t taken = 1;
  for (size_t i = 0; i < kMaxStoreFileBytes / perKey + 2; ++i) {
    std::string key(kMaxStoreKeyBytes, '\x01');
    key.replace(0, 12, std::to_string(1000000000000 + i));
    taken += store.setFloat(key, 1.0f);
  }
  EXPECT_LT(taken, kMaxStoreFileBytes / perKey + 2) << "the file is full";
  EXPECT_TRUE(store.setInt(std::string(kMaxStoreKeyBytes, 'k'), 2)) << "a key already there still changes";
  store.close();
  EXPECT_TRUE(warnings(log).empty());
  Store again;
  Log againLog;
  reopen(again, againLog);
  EXPECT_TRUE(warnings(againLog).empty()) << "the file the store wrote reads back";
  EXPECT_EQ(again.floatKeys().size(), taken - 1);
}

}  // namespace
}  // namespace sky
