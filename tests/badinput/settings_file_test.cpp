// The real game started on a settings file that is not what it wrote: it must say so, keep the
// file as found for a bug report, play, and save what the player earns from then on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/store/store_format.h"
#include "tests/common/game_process.h"

namespace sky {
namespace {

using test::readFile;
using test::writeFile;

// Counts occurrences, not lines: a part found twice in one line adds two, so each expected part
// must be text that a single message contains once. The search resumes one character on, so
// overlapping matches count as well.
int linesWith(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Matches key and value together and exactly, floats included, so it suits only values that
// survive a write and a read unchanged. T is deduced from both the list and the value, which must
// therefore agree in type.
template <class T>
bool holds(const std::vector<std::pair<std::string, T>>& values, const std::string& key, T value) {
  return std::find(values.begin(), values.end(), std::make_pair(key, value)) != values.end();
}

// Start, die once with a new best, retry, then change the purse, and quit.
const char* kScript =
    "get-int \"Player Coins\" -1\n"
    "get-float \"Player Score\" -1\n"
    "load 1\n"
    "frame 120\n"
    "set Player_Blue Player.deadth true\n"
    "frame 120\n"
    "call Canvas/DeathPanel/Retry ReloadGame\n"
    "frame 2\n"
    "set-int \"Player Coins\" 7\n"
    "quit\n";

// The same bytes on each run: 13, 151, 38 and so on, within 0..250 and repeating after 251, so
// 4096 of them include zeros and newlines.
std::string garbage(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = char((i * 7919 + 13) % 251);
  return bytes;
}

std::string hugeFile() {
  std::string body = "# Skyhop settings\n";
  // Each note line is 79 bytes, so the body passes 20 MiB (20971520 bytes) by less than one line.
  const std::string note = "# " + std::string(76, 'x') + "\n";
  while (body.size() < (20u << 20)) body += note;
  return body + "end 0 00000000\n";
}

TEST(BadSettingsFile, IsMovedAsideWithOneWarningAndTheGamePlaysAndSavesAfresh) {
  const std::string good = formatStore({{{"Player Coins", 120}, {"Tutorial", 1}}, {{"Player Score", 80.5f}}});
  struct Case {
    const char* what;
    std::string text;
  };
  // The truncated case needs "Tutorial" to occur in the formatted text; if it did not, find would
  // give npos and substr would keep the whole, undamaged file.
  const Case cases[] = {
      {"empty", ""},
      {"truncated mid-line", good.substr(0, good.find("Tutorial"))},
      {"binary garbage", garbage(4096)},
      {"20 MB", hugeFile()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so that the file moved aside gets the suffix 1 each time.
    test::TempDir dir;
    const auto file = dir / "settings.txt";
    writeFile(file, c.text);
    const test::GameRun run = test::runGame(SKYHOP_BINARY, test::driverOn(dir.path()), kScript);

    EXPECT_TRUE(run.exit.clean()) << run.exit.describe() << "\n" << run.errors;
    // One answer for each of the script's ten commands; the assertion also guards the indexing
    // below.
    ASSERT_EQ(run.answers.size(), 10u) << run.errors;
    // rfind from position 0 can match only at the start, so answers that carry further fields
    // after "ok" pass too.
    for (const std::string& answer : run.answers) EXPECT_EQ(answer.rfind(R"({"ok":true)", 0), 0u) << answer;
    // A 120 here would mean that the coins were taken from the part before the cut.
    EXPECT_EQ(run.answers[0], R"({"ok":true,"value":-1})") << "defaults, not a half-read file";
    EXPECT_EQ(linesWith(run.errors, "[warning]"), 1) << run.errors;
    EXPECT_EQ(linesWith(run.errors, "is damaged"), 1) << run.errors;
    EXPECT_EQ(linesWith(run.errors, "moved to " + file.string() + ".damaged-1"), 1) << run.errors;
    EXPECT_EQ(linesWith(run.errors, "[error]"), 0) << run.errors;

    // Compared inside EXPECT_TRUE, so a mismatch does not print 20 MB of text.
    EXPECT_TRUE(readFile(file.string() + ".damaged-1") == c.text) << "kept as found";
    const ParsedStore saved = parseStore(readFile(file));
    ASSERT_TRUE(saved.ok()) << saved.error;
    EXPECT_TRUE(holds(saved.data.ints, "Player Coins", 7));
    EXPECT_EQ(saved.data.floats.size(), 1u) << "the new best score";
  }
}

TEST(BadSettingsFile, KeysOfTheWrongTypeReadAsDefaultsAndAreKept) {
  // Every key the game knows, stored with the other type: read as never written, written back untouched.
  const StoreData file{{{"Player Score", 500}, {"MUSIC", 1}},
                       {{"Player Coins", 12.5f}, {"Tutorial", 1.0f}, {"Player_Skin", 3.0f}}};
  test::TempDir dir;
  writeFile(dir / "settings.txt", formatStore(file));
  const test::GameRun run = test::runGame(SKYHOP_BINARY, test::driverOn(dir.path()), kScript);

  EXPECT_TRUE(run.exit.clean()) << run.exit.describe() << "\n" << run.errors;
  ASSERT_EQ(run.answers.size(), 10u) << run.errors;
  for (const std::string& answer : run.answers) EXPECT_EQ(answer.rfind(R"({"ok":true)", 0), 0u) << answer;
  // The file has the coins only as a float and the score only as an integer, so both typed reads
  // fall back to the script's default.
  EXPECT_EQ(run.answers[0], R"({"ok":true,"value":-1})");
  EXPECT_EQ(run.answers[1], R"({"ok":true,"value":-1})");
  EXPECT_EQ(linesWith(run.errors, "[warning]"), 0) << "a well-formed file is no damage: " << run.errors;

  const ParsedStore saved = parseStore(readFile(dir / "settings.txt"));
  ASSERT_TRUE(saved.ok()) << saved.error;
  for (const auto& [key, value] : file.ints) EXPECT_TRUE(holds(saved.data.ints, key, value)) << key;
  for (const auto& [key, value] : file.floats) EXPECT_TRUE(holds(saved.data.floats, key, value)) << key;
  EXPECT_TRUE(holds(saved.data.ints, "Player Coins", 7)) << "beside the float of the same name";
  // Counted by key alone, as the score depends on the run; the file had no such float, so the
  // entry comes from this game.
  EXPECT_EQ(std::count_if(saved.data.floats.begin(), saved.data.floats.end(),
                          [](const auto& kv) { return kv.first == "Player Score"; }),
            1)
      << "the run's best, beside the integer of the same name";
}

}  // namespace
}  // namespace sky
