// The real game on a data folder that will not take its saves, and on one it shares with a second
// copy of itself. It must play on with one clear warning, keep the values in memory, leave the file
// on disk as it was (never half-written, never removed), and lose neither copy's keys.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "engine/store/store_format.h"
#include "tests/common/game_process.h"

namespace sky {
namespace {

using test::readFile;
using test::writeFile;

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kStored =
    formatStore({{{"Player Coins", 120}, {"Tutorial", 1}}, {{"Player Score", 80.5f}}});

// Reads the store, plays a run that changes it, goes to the menu (a save), reads it again.
const char* kSession =
    "get-int \"Player Coins\"\n"
    "load 1\n"
    "frame 60\n"
    "set-int \"Player Coins\" 150\n"
    "set-float \"Player Score\" 99\n"
    "frame 60\n"
    "load 0\n"
    "frame 30\n"
    "get-int \"Player Coins\"\n"
    "quit\n";

void expectPlayedInMemory(const test::GameRun& run) {
  EXPECT_TRUE(run.exit.clean()) << run.exit.describe() << "\n" << run.errors;
  ASSERT_EQ(run.answers.size(), 10u) << run.errors;
  for (const std::string& answer : run.answers) EXPECT_EQ(answer.rfind(R"({"ok":true)", 0), 0u) << answer;
  EXPECT_EQ(run.answers[0], R"({"ok":true,"value":120})") << "what was stored is read";
  EXPECT_EQ(run.answers[8], R"({"ok":true,"value":150})") << "kept in memory";
  EXPECT_EQ(count(run.errors, "[error]"), 0) << run.errors;
}

TEST(BadDataFolder, AFullDiskWarnsOnceAndLeavesTheFileAsItWas) {
  test::TempDir dir;
  writeFile(dir / "settings.txt", kStored);
  test::GameLaunch launch = test::driverOn(dir.path());
  launch.inChild = [] {
    // No write past 16 bytes: what a full disk does to the save's temporary file.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
  const test::GameRun run = test::runGame(SKYHOP_BINARY, launch, kSession);
  expectPlayedInMemory(run);
  EXPECT_EQ(count(run.errors, "[warning] settings not saved"), 1) << run.errors;
  EXPECT_EQ(readFile(dir / "settings.txt"), kStored) << "the old file is untouched";
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"settings.txt", "settings.txt.lock"}))
      << "no half-written temporary file is left";

  const test::GameRun next =
      test::runGame(SKYHOP_BINARY, test::driverOn(dir.path()), "get-int \"Player Coins\"\n");
  EXPECT_EQ(next.answers, (std::vector<std::string>{R"({"ok":true,"value":120})"})) << next.errors;
}

constexpr int kNoReadOnlyFolder = 77;

// In the child: a mount namespace of its own (a user namespace first when not root) with a
// read-only tmpfs at `dir` that holds `settings`; exits kNoReadOnlyFolder where that cannot be made.
void mountReadOnly(const std::string& dir, const std::string& settings) {
  if (::unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(kNoReadOnlyFolder);
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  // Private first, so nothing mounted here shows outside the child.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(kNoReadOnlyFolder);
  if (::mount("skyhop-test", dir.c_str(), "tmpfs", 0, "size=1m") != 0) ::_exit(kNoReadOnlyFolder);
  if (!settings.empty()) writeFile(dir + "/settings.txt", settings);
  if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    ::_exit(kNoReadOnlyFolder);
}

TEST(BadDataFolder, AReadOnlyFolderWarnsAndTheGamePlaysOnWhatItHolds) {
  struct Case {
    const char* what;
    std::string settings;
    const char* warning;
    const char* firstCoins;
  };
  const Case cases[] = {
      {"a good file", kStored, "[warning] settings not saved", R"({"ok":true,"value":120})"},
      {"a damaged file that cannot be moved aside", "junk\n", "could not move it aside",
       R"({"ok":true,"value":0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string data = (dir / "data").string();
    std::filesystem::create_directory(data);
    test::GameLaunch launch = test::driverOn(data);
    launch.inChild = [&] { mountReadOnly(data, c.settings); };
    const test::GameRun run = test::runGame(SKYHOP_BINARY, launch, kSession);
    if (run.exit.status == kNoReadOnlyFolder && run.answers.empty())
      GTEST_SKIP() << "no read-only file system can be made here (it takes a mount namespace; root "
                      "writes into read-only folders of a writable one)";
    EXPECT_TRUE(run.exit.clean()) << run.exit.describe() << "\n" << run.errors;
    ASSERT_EQ(run.answers.size(), 10u) << run.errors;
    for (const std::string& answer : run.answers) EXPECT_EQ(answer.rfind(R"({"ok":true)", 0), 0u) << answer;
    EXPECT_EQ(run.answers[0], c.firstCoins);
    EXPECT_EQ(run.answers[8], R"({"ok":true,"value":150})") << "kept in memory";
    EXPECT_EQ(count(run.errors, c.warning), 1) << run.errors;
    EXPECT_EQ(count(run.errors, "[error]"), 0) << run.errors;
  }
}

TEST(BadDataFolder, TwoCopiesOnOneFolderKeepEachOthersProgress) {
  test::TempDir dir;
  test::GameLaunch launch = test::driverOn(dir.path());
  launch.args.insert(launch.args.end(), {"--seed", "3"});
  writeFile(dir / "settings.txt", formatStore({{{"Tutorial", 1}, {"Player Coins", 5000}}, {}}));
  test::DriverSession shopper(SKYHOP_BINARY, launch), climber(SKYHOP_BINARY, launch);

  // One copy buys a skin in the shop while the other plays a run to its end.
  EXPECT_EQ(shopper.ask("load 0"), R"({"ok":true,"scene":0})");
  EXPECT_EQ(climber.ask("load 1"), R"({"ok":true,"scene":1})");
  shopper.ask("frame 3");
  climber.ask("frame 2");  // too soon for a coin, which would make the purse this copy's too
  EXPECT_EQ(shopper.ask("call Canvas/Menu/Buttons/Shop Open"), R"({"ok":true})");
  EXPECT_EQ(shopper.ask("call Canvas/ShopPanel/Area/Card/Skins/Skin_2/Button_Skin_2 Offer"),
            R"({"ok":true})");
  EXPECT_EQ(shopper.ask("call Canvas/Box_confirm Accept"), R"({"ok":true})");
  const std::string purse = shopper.ask("get-int \"Player Coins\"");
  EXPECT_NE(purse, R"({"ok":true,"value":5000})") << "the skin was paid for";
  climber.ask("set Player_Blue Player.deadth true");
  climber.ask("frame 100");
  const std::string best = climber.ask("get-float \"Player Score\"");
  EXPECT_NE(best, R"({"ok":true,"value":0})");
  EXPECT_EQ(climber.ask("call Canvas/DeathPanel/Retry ReloadGame"), R"({"ok":true})");  // a save
  climber.ask("frame 2");

  // Each save re-reads the file: a copy sees the other's keys after its own next save, which the
  // driver finishes before it answers (the scene load at the end of the next frame saves).
  EXPECT_EQ(shopper.ask("call Canvas/Menu/Carousel/Player_1_Button_Play PlayGame"), R"({"ok":true})");
  EXPECT_NE(shopper.ask("get-float \"Player Score\""), best) << "not before its save";
  shopper.ask("frame 1");
  EXPECT_EQ(shopper.ask("get-float \"Player Score\""), best);
  climber.ask("set Player_Blue Player.deadth true");
  climber.ask("frame 100");
  EXPECT_EQ(climber.ask("call Canvas/DeathPanel/Menu Menu"), R"({"ok":true})");
  climber.ask("frame 1");
  EXPECT_EQ(climber.ask("get-int Player_Skin_2_Locked"), R"({"ok":true,"value":1})");

  for (test::DriverSession* game : {&shopper, &climber}) {
    const test::GameExit exit = game->finish();
    EXPECT_TRUE(exit.clean()) << exit.describe() << "\n" << game->errors();
    EXPECT_EQ(count(game->errors(), "[warning]"), 0) << game->errors();
  }
  const test::GameRun next = test::runGame(SKYHOP_BINARY, test::driverOn(dir.path()),
                                           "get-int Player_Skin_2_Locked\nget-int \"Player Coins\"\n"
                                           "get-float \"Player Score\"\n");
  EXPECT_EQ(next.answers, (std::vector<std::string>{R"({"ok":true,"value":1})", purse, best})) << next.errors;
}

}  // namespace
}  // namespace sky
