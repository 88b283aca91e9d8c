// The files the game writes (screenshots, recordings, the settings) on a full disk or aimed at a
// device, the signals that end it, and the flags it refuses: every failure said and in the exit
// status or the answer, every signal a quit with its save.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/setup.h"
#include "engine/store/store_format.h"
#include "tests/common/game_process.h"

namespace sky {
namespace {

using test::readFile;

// No write past 4 KB: what a full disk does, for every file the game writes.
void fullDisk() {
  // Going past the limit raises SIGXFSZ, which kills a process by default. Ignored, the write
  // fails with an error instead, and the game lives to report it. An ignored signal and a resource
  // limit both carry over an exec.
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Driver cases are judged by their last answer, flag cases by exit status 1 and the error text.
// The texts that announce a success must be absent as well, so a run that reports both still fails
// here.
TEST(GameFiles, AFullDiskOrADeviceIsAFailureNeverASuccess) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // {} in a path: the test's folder
    std::string script;             // for the driver
    // Null where no file is checked: the device case makes none in the folder, and the recording
    // is only required to be called incomplete.
    const char* target;             // the file that must not be left half-written
    const char* says;
  };
  const Case cases[] = {
      {"the driver's screenshot",
       {"--driver"},
       "load 1\nframe 5\nscreenshot {}/shot.png\n",
       "shot.png",
       "could not write the screenshot"},
      {"the driver's screenshot to a device",
       {"--driver"},
       "load 1\nscreenshot /dev/full\n",
       nullptr,
       "not a regular file"},
      {"--screenshot",
       {"--scene", "1", "--frames", "5", "--screenshot", "{}/shot.png"},
       "",
       "shot.png",
       "could not write the screenshot"},
      {"--record",
       {"--scene", "1", "--frames", "3000", "--record", "{}/run.rec"},
       "",
       nullptr,
       "is incomplete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::GameLaunch launch;
    // Taken by value because the placeholder is replaced in it; the table stays as it is. Only the
    // first {} of an argument is filled in.
    for (std::string a : c.args) {
      if (const size_t at = a.find("{}"); at != std::string::npos) a.replace(at, 2, dir.path().string());
      launch.args.push_back(a);
    }
    // Appended at the end so that args[0] stays the case's own flag, which the check for --driver
    // below depends on.
    launch.args.insert(launch.args.end(), {"--data-dir", (dir / "data").string()});
    // The choice goes by the label's text, so rewording that label in the table would change which
    // runs get the limit. The device case runs without it: its refusal has to come from the kind
    // of file, not from a failed write.
    if (std::string(c.what) != "the driver's screenshot to a device") launch.inChild = fullDisk;
    std::string script = c.script;
    if (const size_t at = script.find("{}"); at != std::string::npos)
      script.replace(at, 2, dir.path().string());
    const test::GameRun run = test::runGame(SKYHOP_BINARY, launch, script);
    if (launch.args[0] == "--driver") {
      // An assertion that stops the test, since back() on an empty list is undefined.
      ASSERT_FALSE(run.answers.empty()) << run.errors;
      // The screenshot is the last line of each driver script, so its answer is the last one.
      EXPECT_TRUE(contains(run.answers.back(), R"("ok":false)")) << run.answers.back();
      EXPECT_TRUE(contains(run.answers.back(), c.says)) << run.answers.back();
    } else {
      EXPECT_EQ(run.exit.status, 1) << run.exit.describe() << "\n" << run.errors;
      EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
      EXPECT_FALSE(contains(run.errors, "wrote ")) << run.errors;
      EXPECT_FALSE(contains(run.errors, "recorded 3000 frames")) << run.errors;
    }
    if (c.target) {
      EXPECT_FALSE(std::filesystem::exists(dir / c.target)) << "no half-written file";
    }
  }
}

// Each signal that ends a program ends the game as its quit does, in every mode: the settings saved
// (a change made a moment before), a recording closed with its end line.
TEST(GameSignals, EachQuitSignalSavesAndClosesInEveryMode) {
  // Each signal goes through two separate games, one driven by commands and one running frames,
  // each with its own folder.
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    {
      test::TempDir dir;
      test::DriverSession game(SKYHOP_BINARY, test::driverOn(dir.path()));
      ASSERT_EQ(game.ask("load 0"), R"({"ok":true,"scene":0})");
      ASSERT_EQ(game.ask(R"(set-int "Player Coins" 321)"), R"({"ok":true})");
      // Sent only once the answer to set-int has been read, so the game has taken the change
      // before the signal arrives.
      game.signal(sig);
      const test::GameExit end = game.wait();
      EXPECT_EQ(end.status, 0) << end.describe() << "\n" << game.errors();
      EXPECT_TRUE(contains(readFile(dir / "settings.txt"), R"(int "Player Coins" 321)"))
          << "the change made just before the signal is saved";
    }
    {
      test::TempDir dir;
      test::GameLaunch frames;
      // A million frames keep the run from reaching its own end first: the signal has to be what
      // closes the recording.
      frames.args = {"--scene",    "1",
                     "--frames",   "1000000",
                     "--record",   (dir / "run.rec").string(),
                     "--data-dir", dir.path().string()};
      test::DriverSession game(SKYHOP_BINARY, frames);
      // Polls for up to 200 x 20 ms = 4 s until the game says it is running, so the signal does
      // not land during startup. Running out of tries is no failure in itself; the checks after
      // the signal decide.
      for (int i = 0; i < 200 && !contains(game.errors(), "running"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // Leaves time for some frames to be recorded before the end.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      game.signal(sig);
      const test::GameExit end = game.wait();
      EXPECT_EQ(end.status, 0) << end.describe() << "\n" << game.errors();
      const std::string rec = readFile(dir / "run.rec");
      // Looks at the last line only. Starting the search at size - 2 steps over the final newline:
      // in "a\nend 5\n", 8 characters long, it starts at 6 and finds the newline at 1, which
      // leaves "\nend 5\n". An end line further up would not count.
      EXPECT_TRUE(contains(rec.substr(rec.rfind('\n', rec.size() - 2)), "\nend "))
          << "the recording is closed";
    }
  }
}

// A refused flag gives exit status 2, apart from the 1 of a run that failed, with exactly one line
// of errors. In the row with a size, the area starts at 100 and is 301 high, so it ends at 401,
// one past the 400 of the screen.
TEST(GameFlags, OutOfRangeScenesAndSafeAreasAreRefused) {
  const std::vector<std::vector<std::string>> refused = {
      {"--scene", "99"},
      {"--scene", "-1"},
      {"--safe-area", "nan,0,100,100"},
      {"--safe-area", "0,0,inf,100"},
      {"--safe-area", "-5,0,100,100"},
      {"--safe-area", "0,0,541,960"},
      {"--size", "300x400", "--safe-area", "0,100,300,301"},
      {"--size", "540x960junk"},
      {"--safe-area", "1,2,3,4,5"},
      {"--seed", "4294967296"},
  };
  for (const auto& args : refused) {
    test::TempDir dir;
    test::GameLaunch launch;
    launch.args = args;
    // One frame makes a wrongly accepted value end quickly, with a status other than 2, instead of
    // running on.
    launch.args.insert(launch.args.end(), {"--frames", "1", "--data-dir", dir.path().string()});
    const test::GameRun run = test::runGame(SKYHOP_BINARY, launch);
    EXPECT_EQ(run.exit.status, 2) << args[1] << ": " << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << args[1] << ": " << run.errors;
  }
}

TEST(GameDriver, ALineOverTheLimitIsRefusedWithoutBeingEchoed) {
  test::TempDir dir;
  // The key alone is 3 x 1048576 = 3145728 bytes. The short command after it shows that the rest
  // of the long line is not taken for further commands: there must be exactly two answers.
  const std::string huge = "set-int \"" + std::string(3 << 20, 'k') + "\" 1\n";
  const test::GameRun run = test::runGame(SKYHOP_BINARY, test::driverOn(dir.path()), huge + "get-int x 5\n");
  ASSERT_EQ(run.answers.size(), 2u) << run.errors;
  EXPECT_TRUE(contains(run.answers[0], R"("ok":false)")) << run.answers[0].substr(0, 200);
  EXPECT_LT(run.answers[0].size(), 200u) << "not echoed back";
  // Nothing was stored under x, so the 5 given in the command comes back as the default.
  EXPECT_EQ(run.answers[1], R"({"ok":true,"value":5})") << "the driver goes on";
  // One byte over the longest key the store takes, which is refused with a message of its own.
  const test::GameRun key = test::runGame(SKYHOP_BINARY, test::driverOn(dir.path()),
                                          "set-int \"" + std::string(kMaxStoreKeyBytes + 1, 'k') + "\" 1\n");
  ASSERT_EQ(key.answers.size(), 1u);
  EXPECT_TRUE(contains(key.answers[0], "cannot take this key")) << key.answers[0];
}

// Where the settings go without --data-dir: the XDG rules, and a home of the user's own when HOME
// is of no use. Worked out only: nothing is written.
TEST(GameDataFolder, NoUsableHomeFallsBackToThePasswdHomeAndARelativeXdgIsIgnored) {
  test::TempDir home;
  // Copies the value out, because a later setenv or unsetenv may invalidate the pointer getenv
  // returned. An unset variable stays distinct from an empty one, so it can be unset again at the
  // end.
  const auto keep = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const std::optional<std::string> oldHome = keep("HOME"), oldXdg = keep("XDG_DATA_HOME");
  Options o;
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  // The relative XDG value is passed over and the path is built from HOME.
  EXPECT_EQ(settingsPath(o), (home / ".local/share/skyhop/settings.txt").string());
  ::setenv("XDG_DATA_HOME", (home / "xdg").c_str(), 1);
  EXPECT_EQ(settingsPath(o), (home / "xdg/skyhop/settings.txt").string());
  ::unsetenv("XDG_DATA_HOME");
  // The empty entry stands for HOME being unset, not for HOME set to an empty string.
  for (const char* bad : {"", "relative", "/no/such/folder"}) {
    if (*bad)
      ::setenv("HOME", bad, 1);
    else
      ::unsetenv("HOME");
    const std::string path = settingsPath(o);
    EXPECT_NE(path.find("/.local/share/skyhop/settings.txt"), std::string::npos) << bad << ": " << path;
    EXPECT_EQ(path.front(), '/') << bad << ": never the current folder";
    // Searching for an empty string finds it at 0, so that is what the unset case expects; the two
    // unusable values must not appear in the path at all.
    EXPECT_EQ(path.find(bad), *bad ? std::string::npos : 0) << bad;
  }
  // The environment belongs to the whole process, so later tests would see these values. The
  // checks above are all EXPECT, which do not return early, so a failed one still gets here.
  for (const auto& [name, value] : {std::pair{"HOME", oldHome}, std::pair{"XDG_DATA_HOME", oldXdg}}) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
}

}  // namespace
}  // namespace sky
