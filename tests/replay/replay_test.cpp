/*
 * Checks that a recorded run plays back to the same states, at three levels. Input frames must
 * survive the trip through text bit for bit. Then a bot run is recorded in process, and its tape
 * is replayed, altered or damaged; state hashes after every 60th frame and the final store show
 * whether two runs are the same. Last, the built program is run with its record and replay
 * options, and its files, exit status and error output are compared. Each run gets its own data
 * folder, so what a replay knows of the recorded run has to come from the tape.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/replay.h"
#include "app/setup.h"
#include "engine/input/input_tape.h"
#include "game/bot/bot_input.h"
#include "tests/common/quiet_app.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

// A fixed step, so 60 frames are one second of game time and the recording of 3600 frames is a
// minute.
constexpr double kFrame = 1.0 / 60;

// ---- input frames as text ----

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Floats are compared by their bits because == would miss a lost sign on -0.0f. The acceleration
// holds the smallest positive float, 1e-45f, and the largest finite one, 3.4028235e38f, where
// rounding in the text form would show first.
TEST(InputTape, FramesReadBackBitForBit) {
  InputFrame f;
  f.horizontal = -0.0f;
  f.acceleration = {1e-45f, 3.4028235e38f, 0.33333334f};
  f.keysHeld[size_t(Key::Left)] = f.keysHeld[size_t(Key::Escape)] = true;
  f.touches = {{TouchPhase::Began, {540.25f, 0}, {}},
               {TouchPhase::Moved, {1.5f, 2.5f}, {-12.125f, 0.1f}},
               {TouchPhase::Stationary, {}, {}},
               {TouchPhase::Ended, {7, 8}, {}}};
  InputFrame back;
  std::string error;
  ASSERT_TRUE(parseInputFrame(formatInputFrame(f), back, error)) << error;
  EXPECT_TRUE(sameBits(back.horizontal, f.horizontal));
  EXPECT_TRUE(sameBits(back.acceleration.x, f.acceleration.x));
  EXPECT_TRUE(sameBits(back.acceleration.y, f.acceleration.y));
  EXPECT_TRUE(sameBits(back.acceleration.z, f.acceleration.z));
  EXPECT_EQ(back.keysHeld, f.keysHeld);
  ASSERT_EQ(back.touches.size(), f.touches.size());
  for (size_t i = 0; i < f.touches.size(); ++i) {
    EXPECT_EQ(back.touches[i].phase, f.touches[i].phase);
    EXPECT_TRUE(sameBits(back.touches[i].position.x, f.touches[i].position.x));
    EXPECT_TRUE(sameBits(back.touches[i].deltaPosition.x, f.touches[i].deltaPosition.x));
  }
  // What the input cleans up later still reads back: infinities and NaN.
  f = {};
  // NaN is unequal to itself, so these are checked by kind; the exact bits of a NaN are not asked
  // for.
  f.horizontal = std::numeric_limits<float>::infinity();
  f.acceleration.x = std::nanf("");
  ASSERT_TRUE(parseInputFrame(formatInputFrame(f), back, error)) << error;
  EXPECT_TRUE(std::isinf(back.horizontal));
  EXPECT_TRUE(std::isnan(back.acceleration.x));
}

TEST(InputTape, LinesThatAreNoFrameAreRefused) {
  // Among these are lines with too few fields, a touch that is announced but missing or one number
  // short, values out of range, and text left over after a full frame. Each has to be refused with
  // a reason.
  for (const char* line :
       {"", "0 0 0", "0 0 0 0 0 1", "0 0 0 0 0 1 x 1 2 3 4", "0 0 0 0 4096 0", "a 0 0 0 0 0",
        "0 0 0 0 0 1 b 1 2 3", "0 0 0 0 0 0 extra", "0 0 0 0 -1 0", "0 0 0 0 0 99999"}) {
    InputFrame f;
    std::string error;
    EXPECT_FALSE(parseInputFrame(line, f, error)) << "'" << line << "'";
    EXPECT_FALSE(error.empty()) << "'" << line << "'";
  }
}

// ---- a recorded run and its replay ----

// The bot, except for a stretch where a person holds the left key down: the player falls to its
// death there, and the bot taps retry after it. The run then has a death in it and settles the
// store: best score, the ad counters.
class BotWithAFall : public InputSource {
 public:
  BotWithAFall(Engine& e, InputSource* person) : bot_(e, person) {}
  void poll(InputFrame& f) override {
    // Counted before the test below, so the first poll is frame 1 and the held key covers frames
    // 1501 to 1799.
    ++frame_;
    // The bot fills the frame first and the held key then overwrites its steering. The other way
    // round the bot could undo it. Its touches stay, so it can still tap retry.
    bot_.poll(f);
    if (frame_ > 1500 && frame_ < 1800) f.horizontal = -1;
  }

 private:
  bot::BotInput bot_;
  int frame_ = 0;
};

// What two runs are compared by. Floats are kept as bits so that == on the lists is exact.
struct RunState {
  std::vector<uint64_t> hashes;  // after every 60th frame
  std::vector<std::pair<std::string, int>> ints;
  std::vector<std::pair<std::string, uint32_t>> floats;  // as bits
  int scene = -1;
};

// Has to be called while the app is still alive, since it reads the store and the active scene
// from it. Keys are kept in the order the store lists them, so comparing two runs compares that
// order too.
RunState finish(App& app, RunState run) {
  const Store& s = app.engine->store();
  for (const std::string& k : s.intKeys()) run.ints.push_back({k, s.getInt(k)});
  for (const std::string& k : s.floatKeys())
    run.floats.push_back({k, std::bit_cast<uint32_t>(s.getFloat(k))});
  run.scene = app.engine->activeScene();
  return run;
}

RunState recordRun(const std::filesystem::path& dataDir, const std::filesystem::path& file, int scene,
                   int frames) {
  auto app = test::quietApp(dataDir, 11);
  Engine& e = *app->engine;
  BotWithAFall player(e, &app->scripted);
  Recorder recorder(e);
  // The tape's start is taken before the scene loads and before any frame runs. The seed passed is
  // the one the app was made with; a different one would make the replay start elsewhere.
  EXPECT_EQ(recorder.open(file, tapeStartOf(*app, 11, scene)), "");
  FixedClock clock(kFrame);
  RunState run;
  {
    // The recorder is attached twice: it wraps the player's input, and it watches the loop. The
    // block ends the loop before the recorder is closed.
    AppLoop loop(e, clock, &recorder.wrap(&player));
    loop.watch(recorder);
    EXPECT_EQ(app->load(scene), "");
    for (int i = 1; i <= frames; ++i) {
      loop.step();
      if (i % 60 == 0) run.hashes.push_back(stateHash(e));
    }
  }
  recorder.close();
  return finish(*app, run);
}

// Plays a tape in a new app and gathers the same state as recordRun. No seed is given to the app
// here: the start applied from the tape has to supply it.
RunState replayRun(const std::filesystem::path& dataDir, Tape tape, uint64_t* divergedAt = nullptr) {
  auto app = test::quietApp(dataDir);
  Engine& e = *app->engine;
  Replayer replayer(e, std::move(tape));
  // The tape was moved into the replayer, so from here on it is read through replayer.tape().
  applyTapeStart(*app, replayer.tape().start);
  RunState run;
  {
    // The replayer serves as the clock as well as the input, so frame times come from the tape and
    // not from the machine.
    AppLoop loop(e, replayer, &replayer.input());
    loop.watch(replayer);
    // A pause caused by losing the window's focus is not on the tape and would set the replay off
    // from the recording.
    loop.setPauseOnFocusLoss(false);
    EXPECT_EQ(app->load(replayer.tape().start.scene), "");
    while (loop.step())
      if (replayer.framesPlayed() % 60 == 0) run.hashes.push_back(stateHash(e));
  }
  // Zero means that no check differed; otherwise it is the frame at which a difference was found.
  if (divergedAt) *divergedAt = replayer.divergedAt();
  return finish(*app, run);
}

// One recording is made for the whole suite and shared by its tests, which must leave it
// unchanged. tape() reads the file anew on each call, so a test may alter the copy it gets.
struct Replays : ::testing::Test {
  static void SetUpTestSuite() {
    dir = new test::TempDir;
    // From the menu: the tutorial's gate, its button, a practice run with a fall and a retry.
    recorded = new RunState(recordRun(*dir / "recorded", *dir / "run.rec", 0, 3600));
  }
  static void TearDownTestSuite() {
    delete recorded;
    delete dir;
  }
  static Tape tape() {
    Tape t;
    // An ASSERT cannot stand here, because it returns without a value and this function returns a
    // Tape.
    EXPECT_EQ(readTape(*dir / "run.rec", t), "");
    return t;
  }
  static inline test::TempDir* dir = nullptr;
  static inline RunState* recorded = nullptr;
};

TEST_F(Replays, ARecordedBotRunReplaysToTheSameStatesAndStore) {
  ASSERT_EQ(recorded->hashes.size(), 60u);
  // The run went through the tutorial's gate and settled a death: the best score, a count.
  const auto has = [](const auto& list, const char* key) {
    return std::any_of(list.begin(), list.end(), [&](const auto& kv) { return kv.first == key; });
  };
  EXPECT_TRUE(has(recorded->ints, "Tutorial"));
  EXPECT_TRUE(has(recorded->ints, "replays"));
  EXPECT_TRUE(has(recorded->floats, "Player Score"));
  EXPECT_EQ(recorded->scene, 1) << "after the practice run, a run";
  const Tape t = tape();
  EXPECT_TRUE(t.complete);
  EXPECT_EQ(t.frames(), 3600u);
  // Starts at 1, so the expected 0 has to have been written by the replay.
  uint64_t diverged = 1;
  const RunState replayed = replayRun(*dir / "replayed", t, &diverged);
  EXPECT_EQ(diverged, 0u);
  EXPECT_EQ(replayed.hashes, recorded->hashes);
  EXPECT_EQ(replayed.ints, recorded->ints);
  EXPECT_EQ(replayed.floats, recorded->floats);
  EXPECT_EQ(replayed.scene, recorded->scene);
}

TEST_F(Replays, OneInputChangedGoesAnotherWay) {
  Tape t = tape();
  // A frame of the climb where the bot steered: the other way there.
  uint64_t frame = 0, changed = 0;
  // Only frame entries are counted, so the number matches the frames played. The first one past
  // frame 1000 with any steering has its sign flipped, and nothing else on the tape changes.
  for (TapeEntry& e : t.entries) {
    if (e.kind != TapeEntry::Kind::Frame) continue;
    if (++frame > 1000 && e.input.horizontal != 0) {
      e.input.horizontal = -e.input.horizontal;
      changed = frame;
      break;
    }
  }
  ASSERT_GT(changed, 0u);
  uint64_t diverged = 0;
  const RunState replayed = replayRun(*dir / "changed", t, &diverged);
  EXPECT_GE(diverged, changed);
  EXPECT_LT(diverged, changed + 60 + 1) << "found at the first check after the change";
  // The hashes taken before the change must still agree. For a change at frame 1001, 1001 / 60
  // gives 16 hashes, those after frames 60 to 960.
  const size_t before = size_t(changed / 60);
  EXPECT_TRUE(std::equal(replayed.hashes.begin(), replayed.hashes.begin() + std::ptrdiff_t(before),
                         recorded->hashes.begin()));
  EXPECT_NE(replayed.hashes.back(), recorded->hashes.back());
}

TEST_F(Replays, ARecordingFromAnotherBuildIsRefused) {
  std::string text = test::readFile(*dir / "run.rec");
  const std::string build = std::string("build ") + buildVersion();
  // If the build line were absent, replace would throw on the npos position, so the test cannot go
  // on with an unaltered text.
  text.replace(text.find(build), build.size(), "build 0.0+0123456789ab");
  Tape t;
  const std::string why = parseTape(text, t);
  EXPECT_NE(why.find("recorded by build 0.0+0123456789ab"), std::string::npos) << why;
  EXPECT_NE(why.find(buildVersion()), std::string::npos) << why;
}

TEST_F(Replays, DamagedRecordingsAreRefusedAndCutOnesPlayWhatTheyHold) {
  const std::string good = test::readFile(*dir / "run.rec");
  // The search includes the newline so that only an "f" at the start of a line matches; adding 1
  // steps over it to the "f" itself.
  const size_t firstFrame = good.find("\nf ") + 1;
  const size_t end = good.rfind("end ");
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
    const char* refusal;  // nullptr: it plays
  };
  // Each entry alters a copy of the good text. Those with a refusal must give an error containing
  // it. The two cut ones have lost only their end, so they still play but do not count as
  // complete.
  const Case cases[] = {
      {"not a recording", [](std::string) { return std::string("hello\n"); }, "not a Skyhop recording"},
      {"a changed digit",
       [&](std::string s) {
         // Two past the "f" is the first character of the frame's first number. Choosing between 1
         // and 2 makes sure that it really changes.
         s[firstFrame + 2] = s[firstFrame + 2] == '1' ? '2' : '1';
         return s;
       },
       "checksum"},
      {"a line that does not read", [&](std::string s) { return s.insert(firstFrame, "f 0.01 x\n"); },
       "damaged at line"},
      {"cut in its start", [&](std::string s) { return s.substr(0, s.find("store")); },
       "ends before its frames"},
      {"more after the end", [](std::string s) { return s + "f 0.01 0 0 0 0 0 0\n"; },
       "follows the end line"},
      {"a line over the limit",
       [&](std::string s) { return s.insert(firstFrame, std::string(kMaxTapeLineBytes + 1, 'f') + "\n"); },
       "a line longer than"},
      {"a safe area off the screen",
       [&](std::string s) {
         // Replaces the whole screen line, up to its newline. The area's height of 4000 goes past
         // the screen's 1920.
         const size_t at = s.find("\nscreen ") + 1;
         return s.replace(at, s.find('\n', at) - at, "screen 1080 1920 0 0 1080 4000");
       },
       "leaves the screen"},
      {"a safe area of NaN",
       [&](std::string s) {
         // Comparisons with NaN are false, so a plain test for values below zero would let this
         // one through.
         const size_t at = s.find("\nscreen ") + 1;
         return s.replace(at, s.find('\n', at) - at, "screen 1080 1920 nan 0 10 10");
       },
       "none negative"},
      {"cut before its end line", [&](std::string s) { return s.substr(0, end); }, nullptr},
      {"cut in a line", [&](std::string s) { return s.substr(0, end - 7); }, nullptr},
  };
  for (const Case& c : cases) {
    Tape t;
    const std::string why = parseTape(c.damage(good), t);
    if (c.refusal) {
      EXPECT_NE(why.find(c.refusal), std::string::npos) << c.name << ": " << why;
      EXPECT_EQ(why.find('\n'), std::string::npos) << c.name << ": one line";
    } else {
      EXPECT_EQ(why, "") << c.name;
      EXPECT_FALSE(t.complete) << c.name;
      // 3600 frames were recorded, so a missing end line or a broken last line may cost fewer than
      // 100 of them.
      EXPECT_GT(t.frames(), 3500u) << c.name;
    }
  }
}

// ---- the program: the two commands ----

struct Ran {
  // Stays -1 when the program could not be started or did not exit by itself, for example when a
  // signal ended it.
  int status = -1;
  std::string err;
};

// Runs the program through the shell and gathers its error output. The arguments go in unquoted,
// so they must hold no spaces or shell characters that are not meant as such.
Ran skyhop(const std::string& args) {
  // The order of the redirections matters: errors go to the pipe first, then normal output is
  // dropped. Reversed, both would be dropped and err would stay empty.
  const std::string cmd = std::string(SKYHOP_BINARY) + " " + args + " 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  Ran r;
  char buf[4096];
  while (p && std::fgets(buf, sizeof buf, p)) r.err += buf;
  const int raw = p ? pclose(p) : -1;
  // pclose gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512 and has
  // to be unpacked.
  r.status = raw >= 0 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(ReplayProgram, ARecordingPlaysBackToTheSameScreenshotAndSettingsFile) {
  for (const char* scene : {"1", "0"}) {  // a climb; the menu, the tutorial and its store key
    test::TempDir dir;
    const auto d = [&](const char* name) { return (dir / name).string(); };
    const Ran rec = skyhop(std::string("--scene ") + scene + " --seed 9 --autoplay --frames 6000 --record " +
                           d("run.rec") + " --screenshot " + d("a.png") + " --data-dir " + d("A"));
    ASSERT_EQ(rec.status, 0) << rec.err;
    const Ran play = skyhop("--replay " + d("run.rec") + " --frames 6000 --screenshot " + d("b.png") +
                            " --data-dir " + d("B"));
    ASSERT_EQ(play.status, 0) << play.err;
    EXPECT_NE(play.err.find("matched the recording at every check (6000 frames"), std::string::npos)
        << play.err;
    const std::string a = test::readFile(dir / "a.png"), b = test::readFile(dir / "b.png");
    // Guards the comparison below, which two empty files would pass as well.
    EXPECT_GT(a.size(), 1000u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole PNG files.
    EXPECT_TRUE(a == b) << "scene " << scene << ": the screenshots differ";
    // A climb may end without writing settings. The replay then must not write any either, so the
    // presence of the file is compared before its contents.
    const bool settings = std::filesystem::exists(dir / "A" / "settings.txt");
    EXPECT_EQ(settings, std::filesystem::exists(dir / "B" / "settings.txt"));
    if (settings) {
      EXPECT_EQ(test::readFile(dir / "A" / "settings.txt"), test::readFile(dir / "B" / "settings.txt"));
    }
    // The tutorial's gate writes its key; a climb writes when it takes a coin or ends.
    if (std::string(scene) == "0") {
      EXPECT_TRUE(settings) << "the tutorial's gate writes its key";
    }
  }
}

// A recording with a store as large as the store takes reads back on the build that made it.
TEST(TapeLimits, TheReaderTakesWhatTheWriterWrites) {
  test::TempDir dir;
  TapeStart start;
  start.build = buildVersion();
  for (int i = 0; i < 150000; ++i) start.store.ints.push_back({"key " + std::to_string(i), i});
  // A key of the greatest length made only of control bytes. The line that holds it must still fit
  // the reader's line limit, however such bytes are written.
  start.store.floats.push_back({std::string(kMaxStoreKeyBytes, '\x01'), 1.5f});
  {
    // The writer is closed and gone before the file is read back.
    TapeWriter writer;
    ASSERT_EQ(writer.open(dir / "big.rec", start), "");
    writer.frame(0.016, {});
    ASSERT_EQ(writer.close(), "");
  }
  Tape tape;
  ASSERT_EQ(readTape(dir / "big.rec", tape), "");
  EXPECT_EQ(tape.start.store.ints.size(), 150000u);
  EXPECT_TRUE(tape.complete);
  Tape scanned;
  ASSERT_EQ(scanTape(dir / "big.rec", scanned), "");
  // One frame is reported although no entries are held, so frames() cannot simply be counting the
  // entries in memory.
  EXPECT_EQ(scanned.frames(), 1u);
  EXPECT_TRUE(scanned.entries.empty()) << "a scan keeps no frames in memory";
}

// Every file the game writes replaces what is at its path: a link there is replaced, never
// written through, so a folder handed over with a bug report cannot aim the game's writes.
TEST(ReplayProgram, ALinkInTheDataFolderIsReplacedNotWrittenThrough) {
  test::TempDir dir;
  const std::string rec = (dir / "run.rec").string();
  std::filesystem::create_directories(dir / "A");
  // The 77 coins go into the recording's starting store. Finding them in D later shows that the
  // replay took its store from the tape and not from the file behind the link.
  test::writeFile(dir / "A" / "settings.txt", formatStore({{{"Player Coins", 77}}, {}}));
  ASSERT_EQ(skyhop("--scene 1 --frames 60 --record " + rec + " --data-dir " + (dir / "A").string()).status,
            0);
  test::writeFile(dir / "victim.txt", "the player's own file\n");
  std::filesystem::create_directories(dir / "D");
  std::filesystem::create_symlink(dir / "victim.txt", dir / "D" / "settings.txt");
  // Playing 10 of the 60 recorded frames is enough, as the settings file is what matters here.
  const Ran play = skyhop("--replay " + rec + " --frames 10 --data-dir " + (dir / "D").string());
  EXPECT_EQ(play.status, 0) << play.err;
  EXPECT_EQ(test::readFile(dir / "victim.txt"), "the player's own file\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "D" / "settings.txt"));
  const ParsedStore replayed = parseStore(test::readFile(dir / "D" / "settings.txt"));
  EXPECT_TRUE(replayed.ok());
  EXPECT_NE(std::find(replayed.data.ints.begin(), replayed.data.ints.end(),
                      std::pair<std::string, int32_t>{"Player Coins", 77}),
            replayed.data.ints.end());
}

TEST(ReplayProgram, RefusalsAreOneLineAndAFailingStatus) {
  test::TempDir dir;
  const std::string rec = (dir / "run.rec").string();
  ASSERT_EQ(skyhop("--scene 1 --frames 60 --record " + rec + " --data-dir " + (dir / "A").string()).status,
            0);
  std::string text = test::readFile(rec);
  const std::string build = std::string("build ") + buildVersion();
  text.replace(text.find(build), build.size(), "build 9.9+elsewhere");
  test::writeFile(dir / "other.rec", text);
  // A build line that would steer a terminal is quoted with its control bytes escaped.
  std::string hostile = test::readFile(rec);
  // The expected text below ends in a comma, so the escaped form must be complete up to the end of
  // the quoted build.
  hostile.replace(hostile.find(build), build.size(), "build 1.0\x1b[2J\r\x07");
  test::writeFile(dir / "hostile.rec", hostile);
  struct Case {
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"--replay " + (dir / "other.rec").string() + " --frames 60", "recorded by build 9.9+elsewhere"},
      {"--replay " + (dir / "hostile.rec").string() + " --frames 60", "build 1.0\\x1b[2J\\x0d\\x07,"},
      {"--replay " + (dir / "missing.rec").string(), "cannot be read"},
      {"--replay " + rec + " --seed 4 --frames 60", "--seed does not go with it"},
      {"--driver --record " + rec, "not with --driver"},
      {"--replay " + (dir / "fifo.rec").string() + " --frames 60", "not a regular file"},
      {"--replay " + dir.path().string() + " --frames 60", "not a regular file"},
  };
  // Opening a FIFO for reading normally waits for a writer, and there is none here. The program
  // has to look at the kind of file first, or this test would hang.
  ASSERT_EQ(::mkfifo((dir / "fifo.rec").c_str(), 0644), 0);
  for (const Case& c : cases) {
    const Ran r = skyhop(c.args + " --data-dir " + (dir / "B").string());
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    // Exactly one newline: the refusal is a single line, with no usage text or second message
    // after it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
  }
}

}  // namespace
}  // namespace sky
