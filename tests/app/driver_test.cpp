#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

TEST(DriverWords, QuotesGroupWordsAndEscapesWork) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
    bool ok;
  };
  const Case cases[] = {
      {"get-int \"Player Coins\" 5", {"get-int", "Player Coins", "5"}, true},
      {"  frame   3  ", {"frame", "3"}, true},
      {"get \"Canvas/HUD/CoinsText\"", {"get", "Canvas/HUD/CoinsText"}, true},
      {R"(set x T.name "say \"hi\" \\ ok")", {"set", "x", "T.name", R"(say "hi" \ ok)"}, true},
      {"set-int \"\" 1", {"set-int", "", "1"}, true},
      {"get \"open", {}, false},
      {"", {}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string error;
    EXPECT_EQ(splitCommand(c.line, words, error), c.ok) << c.line;
    if (c.ok)
      EXPECT_EQ(words, c.words) << c.line;
    else
      EXPECT_FALSE(error.empty());
  }
}

// Runs the real program with a script and returns its answer lines.
std::vector<std::string> runDriver(const std::string& script, int& status) {
  test::TempDir dir;
  const auto input = dir / "script.txt";
  std::ofstream(input) << script;
  const std::string cmd = std::string(SKYHOP_BINARY) + " --driver --data-dir " + (dir / "data").string() +
                          " < " + input.string() + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::vector<std::string> lines;
  char buf[65536];
  while (p && std::fgets(buf, sizeof buf, p)) {
    std::string l = buf;
    if (!l.empty() && l.back() == '\n') l.pop_back();
    lines.push_back(l);
  }
  status = p ? pclose(p) : -1;
  return lines;
}

TEST(Driver, AnswersEveryCommandWithOneJsonLineAndSurvivesBadOnes) {
  int status = 0;
  const auto lines = runDriver(
      "load 1\n"
      "frame 60\n"
      "set-float \"Player Score\" 2.0000002\n"
      "get-float \"Player Score\"\n"
      "get-int \"Player Coins\" 7\n"
      "this is not a command\n"
      "frame many\n"
      "get-int \"unclosed\n"
      "set-int \"Player Coins\" 12\n"
      "get-int \"Player Coins\"\n"
      "get NoSuchObject\n"
      "count\n"
      "seed 42\n"
      "input axis 0.5\n"
      "input touch moved 3\n"
      "input key 7 down\n"
      "load 99\n"
      "log\n"
      "quit\n"
      "count\n",
      status);
  EXPECT_EQ(status, 0);
  const std::vector<std::string> expected = {
      R"({"ok":true,"scene":1})",
      R"({"ok":true,"frames":60,"time":1,"timescale":1,"scene":1})",
      R"({"ok":true})",
      R"({"ok":true,"value":2.0000002})",
      R"({"ok":true,"value":7})",
      R"({"ok":false,"error":"unknown command 'this'"})",
      R"({"ok":false,"error":"K must be a whole number, not 'many'"})",
      R"({"ok":false,"error":"a double quote is not closed"})",
      R"({"ok":true})",
      R"({"ok":true,"value":12})",
      R"({"ok":true,"exists":false})",
      "count",
      R"({"ok":true})",
      R"({"ok":true})",
      R"({"ok":false,"error":"usage: input touch moved DX DY"})",
      R"({"ok":false,"error":"a key is 1..6, left, right, space or escape, not '7'"})",
      R"({"ok":false,"error":"there is no scene with build index 99"})",
  };
  ASSERT_GE(lines.size(), expected.size() + 2);
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == "count")
      EXPECT_EQ(lines[i].rfind(R"({"ok":true,"count":)", 0), 0u) << lines[i];
    else
      EXPECT_EQ(lines[i], expected[i]) << "answer " << i;
  }
  EXPECT_EQ(lines[expected.size()].rfind(R"({"ok":true,"lines":[)", 0), 0u) << lines[expected.size()];
  EXPECT_EQ(lines.back(), R"({"ok":true})") << "quit ends the run: nothing after it is answered";
  EXPECT_EQ(lines.size(), expected.size() + 2);
}

// The y of an object's position in a `get` answer.
float positionY(const std::string& answer) {
  const size_t at = answer.find("\"position\":[");
  if (at == std::string::npos) return -1e9f;
  const size_t comma = answer.find(',', at);
  return std::stof(answer.substr(comma + 1));
}

TEST(Driver, ThePlayerLeftAloneKeepsBouncing) {
  std::string script = "seed 3\nload 1\n";
  for (int i = 0; i < 40; ++i) script += "frame 6\nget Player_Blue\n";
  int status = 0;
  const auto lines = runDriver(script, status);
  ASSERT_EQ(lines.size(), 2u + 80u);
  std::vector<float> ys;
  for (size_t i = 3; i < lines.size(); i += 2) ys.push_back(positionY(lines[i]));
  const float top = *std::max_element(ys.begin(), ys.end());
  const float bottom = *std::min_element(ys.begin(), ys.end());
  EXPECT_GT(top, 3.0f) << "it bounced up from the start platform";
  EXPECT_LT(bottom, 1.0f) << "and came back down onto it";
  int turns = 0;  // rising then falling, again and again
  for (size_t i = 2; i < ys.size(); ++i) turns += (ys[i - 1] - ys[i - 2]) * (ys[i] - ys[i - 1]) < 0;
  EXPECT_GE(turns, 3);
}

TEST(Driver, EndOfInputEndsWithStatusZero) {
  int status = -1;
  const auto lines = runDriver("get-int x 3", status);  // no newline at the end
  EXPECT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], R"({"ok":true,"value":3})");
}

}  // namespace
}  // namespace sky
