/*
 * Tests the driver at two levels: its word splitter, JSON writer and object paths are called
 * directly, and the real program is run as a child process on a whole script. Each such run gets a
 * new data directory, so nothing stored by one run reaches another. An answer is found by its
 * command's place in the script, so adding or removing a command shifts the indexes used after it.
 * Several tests run two scripts with the same seed and compare them, which relies on a seed giving
 * the same level and the same motion each time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/json.h"
#include "engine/core/engine.h"
#include "engine/core/object_path.h"
#include "tests/common/json_reader.h"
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
    // After a failure only the error text counts; what was left in `words` is not checked.
    if (c.ok)
      EXPECT_EQ(words, c.words) << c.line;
    else
      EXPECT_FALSE(error.empty());
  }
}

TEST(DriverJson, TextIsUtf8WithControlsEscapedAndBadBytesReplaced) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string text, json;
  };
  // Bytes that begin a valid sequence but are cut short become one U+FFFD together: E2 82 before
  // an x gives one. Bytes that can't belong to a sequence get one each: C0 AF gives two, and ED A0
  // 80 gives three, since A0 may not follow ED. The NUL is appended as a string of its own because
  // a plain literal would end there. The literal after \x80 is split because b is a hex digit and
  // would be read as part of the escape.
  const Case cases[] = {
      {"caf\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x82\xAC",
       "\"caf\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x82\xAC\""},  // 2, 4, 3 bytes
      {"\"q\" \\ \n\r\t", R"("\"q\" \\ \n\r\t")"},
      {std::string("a\x01\x1F\x7F", 4) + std::string(1, '\0') + "b", R"("a\u0001\u001f\u007f\u0000b")"},
      {"\xC2\x85\xC2\x9F\xC2\xA0", "\"\\u0085\\u009f\xC2\xA0\""},  // C1 controls escaped, no-break space kept
      {"\xFF", "\"" + fffd + "\""},
      {"a\x80"
       "b",
       "\"a" + fffd + "b\""},                                         // a lone continuation byte
      {"\xC3", "\"" + fffd + "\""},                                   // cut short at the end
      {"\xE2\x82x", "\"" + fffd + "x\""},                             // a cut sequence is one U+FFFD
      {"\xC0\xAF", "\"" + fffd + fffd + "\""},                        // overlong
      {"\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\""},             // a surrogate
      {"\xF4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\""},  // past U+10FFFF
      {"\xF5\xFE", "\"" + fffd + fffd + "\""},
  };
  for (const Case& c : cases) {
    Json json;
    json.str(c.text);
    EXPECT_EQ(json.text(), c.json) << c.text;
    EXPECT_TRUE(isUtf8(json.text()));
    // Works as a test of validity because no input row holds a real U+FFFD: the mark in the
    // expected text can only come from a replaced byte.
    EXPECT_EQ(isUtf8(c.text), c.json.find(fffd) == std::string::npos) << c.text;
    // Only valid text can be read back unchanged, since a replaced byte is lost.
    if (isUtf8(c.text)) {
      EXPECT_EQ(test::JsonValue::parse(json.text()).str(), c.text) << "reads back";
    }
  }
}

TEST(DriverJson, ReferencesAreIndexedPaths) {
  Engine engine;
  World& w = engine.world();
  GameObject& first = w.create("Level");
  GameObject& second = w.create("Level");
  // A sibling with the same name, made first so that the next one needs an index.
  w.create("Platform", &second);
  // The second Platform under the second Level, so its path is Level[1]/Platform[1]. The first of
  // several equal names is written without an index, as `first` shows with plain Level.
  GameObject& platform = w.create("Platform", &second);
  GameObject& gone = w.create("Platform", &first);
  const FieldValue refs = FieldValue::listOf({FieldValue::of(first.ref()), FieldValue::of(platform.ref()),
                                              FieldValue::of(gone.ref()), FieldValue::null()});
  // The list above was built while the object was alive, so it now holds a reference to something
  // destroyed. Such a reference must be written as null, just like the empty value after it.
  w.destroy(gone);
  w.flushDestroyed();
  Json json;
  PathNamer names;
  writeFieldValue(json, refs, names);
  EXPECT_EQ(json.text(), R"(["Level","Level[1]/Platform[1]",null,null])");
}

// Runs the real program with a script and returns its answer lines.
std::vector<std::string> runDriver(const std::string& script, int& status) {
  test::TempDir dir;
  const auto input = dir / "script.txt";
  // The stream is a temporary, closed at the end of this statement, so the script is fully on disk
  // before the program reads it.
  std::ofstream(input) << script;
  // The data directory lies inside this call's temporary one, so the store starts empty. Error
  // output is discarded, leaving only the answers on the pipe.
  const std::string cmd = std::string(SKYHOP_BINARY) + " --driver --data-dir " + (dir / "data").string() +
                          " < " + input.string() + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::vector<std::string> lines;
  // An answer must fit in here. fgets would hand over a longer one in pieces, and each piece would
  // count as a line and shift the indexes after it.
  char buf[65536];
  while (p && std::fgets(buf, sizeof buf, p)) {
    std::string l = buf;
    if (!l.empty() && l.back() == '\n') l.pop_back();
    lines.push_back(l);
  }
  // pclose waits for the program to end and gives its wait status, where 0 means a normal exit
  // with code 0. A pipe that could not be opened gives -1.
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
  // One entry for each command up to `load 99`, 17 in all. 2.0000002 is the short form of the next
  // float above 2, so a printer that kept too few digits would answer 2. The plain word "count"
  // marks an answer whose number is not fixed here.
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
  // The two extra lines answer `log` and `quit`. This check comes first because the loop below
  // indexes `lines`; the exact count is checked last, after any wrong answer has been shown.
  ASSERT_GE(lines.size(), expected.size() + 2);
  for (size_t i = 0; i < expected.size(); ++i) {
    // rfind from position 0 can match only at the start, so this compares the beginning of the
    // answer.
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
  const test::JsonValue a = test::readAnswer(answer);
  // A missing object reads as far below the level, so it can't pass for the top of a bounce.
  return a["exists"].boolean() ? float(a["position"][1].number()) : -1e9f;
}

TEST(Driver, ThePlayerLeftAloneKeepsBouncing) {
  std::string script = "seed 3\nload 1\n";
  // 40 samples six frames apart cover 240 frames, four seconds at 60 frames a second.
  for (int i = 0; i < 40; ++i) script += "frame 6\nget Player_Blue\n";
  int status = 0;
  const auto lines = runDriver(script, status);
  ASSERT_EQ(lines.size(), 2u + 80u);
  std::vector<float> ys;
  // Answers 0 and 1 belong to `seed` and `load`, and 2 to the first `frame`. The positions are
  // therefore at 3, 5, 7 and so on.
  for (size_t i = 3; i < lines.size(); i += 2) ys.push_back(positionY(lines[i]));
  const float top = *std::max_element(ys.begin(), ys.end());
  const float bottom = *std::min_element(ys.begin(), ys.end());
  EXPECT_GT(top, 3.0f) << "it bounced up from the start platform";
  EXPECT_LT(bottom, 1.0f) << "and came back down onto it";
  int turns = 0;  // rising then falling, again and again
  // Two neighbouring differences with opposite signs have a negative product. Heights 1, 2, 1.5
  // give 1 x -0.5, one turn; a flat step gives 0 and is not counted.
  for (size_t i = 2; i < ys.size(); ++i) turns += (ys[i - 1] - ys[i - 2]) * (ys[i] - ys[i - 1]) < 0;
  EXPECT_GE(turns, 3);
}

TEST(Driver, EndOfInputEndsWithStatusZero) {
  // Starts at a failing value, so the 0 checked below must come from the run.
  int status = -1;
  const auto lines = runDriver("get-int x 3", status);  // no newline at the end
  EXPECT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], R"({"ok":true,"value":3})");
}

// The items of a JSON list of strings named `key` in an answer.
std::vector<std::string> stringList(const std::string& answer, const std::string& key) {
  return test::readAnswer(answer)[key].strings();
}

// An object's position in a `get` answer; empty when it does not exist.
std::vector<double> positionOf(const std::string& answer) {
  const test::JsonValue a = test::readAnswer(answer);
  // The empty list is how a missing object differs from one that stands at the origin.
  if (!a["exists"].boolean()) return {};
  std::vector<double> at;
  for (const test::JsonValue& v : a["position"].items()) at.push_back(v.number());
  return at;
}

TEST(Driver, FindAndWithListPathsThatEachNameTheirObject) {
  int status = 0;
  // The first session only collects the paths. The second repeats the same seed and frames, so
  // those paths name the same objects there.
  const auto listed = runDriver("seed 3\nload 1\nframe 120\nfind Platform\nwith Platform\n", status);
  ASSERT_EQ(listed.size(), 5u);
  const auto tagged = stringList(listed[3], "paths");
  const auto carrying = stringList(listed[4], "paths");
  ASSERT_GT(carrying.size(), 10u) << "the spawner made many platforms, all named alike";
  EXPECT_NE(std::find(carrying.begin(), carrying.end(), "Platform[3]"), carrying.end());

  std::string script = "seed 3\nload 1\nframe 120\n";
  for (const auto& path : tagged) script += "get " + path + "\n";
  script += "move Platform[3] 0.5 40\nget Platform[3]\nget Platform[2]\nget Platform\n";
  const auto lines = runDriver(script, status);
  // Three opening commands, one `get` for each path, then the move and its three checks.
  ASSERT_EQ(lines.size(), 3 + tagged.size() + 4);
  std::vector<std::vector<double>> positions;
  for (size_t i = 0; i < tagged.size(); ++i) {
    const std::string& answer = lines[3 + i];
    const test::JsonValue a = test::readAnswer(answer);
    EXPECT_TRUE(a["exists"].boolean()) << tagged[i];
    EXPECT_EQ(a["tag"].str(), "Platform") << tagged[i];
    positions.push_back(positionOf(answer));
  }
  // std::unique only drops equal neighbours, hence the sort. Two equal positions would mean that
  // two paths led to one object.
  std::sort(positions.begin(), positions.end());
  EXPECT_EQ(std::unique(positions.begin(), positions.end()), positions.end())
      << "each path names another object";
  const size_t moved = 3 + tagged.size();
  EXPECT_EQ(lines[moved], R"({"ok":true})");
  EXPECT_EQ(positionOf(lines[moved + 1]), (std::vector<double>{0.5, 40, 0}));
  // Platform[2] and the plain name, which means the first one, must not have moved: the index has
  // to pick exactly one object among equal names.
  EXPECT_NE(positionOf(lines[moved + 2]), (std::vector<double>{0.5, 40, 0}));
  EXPECT_NE(positionOf(lines[moved + 3]), (std::vector<double>{0.5, 40, 0}));
}

// 1e39 is beyond the largest float, about 3.4028e38. 3.4e38 still fits a float, and the two fields
// given it must refuse it all the same.
TEST(Driver, RefusedCommandsChangeNothing) {
  // Each is refused after some of its words were read; a run with them must answer every other
  // command exactly as a run without them.
  const std::vector<std::string> refused = {
      "screen 100 x",
      "platform tablet",
      "seed x",
      "load 99",
      "frame -1",
      "frame 1 -0.5",
      "frame 1 nan",
      "call Nope Retry",
      "call Player_Blue NoSuchHandler",
      "set-int K 1.5",
      "set-float F 1e39",
      "set-float F nan",
      "set Spawner proceudal_platforms.levelWidth 3.4e38",
      "set Spawner proceudal_platforms.levelWidth -inf",
      "set Spawner proceudal_platforms.demo maybe",
      "set Spawner proceudal_platforms.spawnPos 1",
      "set Spawner proceudal_platforms.prefab x",
      "set Spawner BoxCollider2D.trigger maybe",
      "set Spawner[x] proceudal_platforms.levelWidth 1",
      "set Player_Blue Player.movement_speed 3.4e38",
      "set Player_Blue Player.go_down_sprite \"\xFF\"",
      "move Player_Blue 1 x",
      "move Player_Blue 1e39 0",
      "move Player_Blue 1 2 nan",
      "move Player_Blue[ 1 2",
      "velocity Player_Blue 1 inf",
      "input axis nan",
      "input axis 1e39",
      "input touch began 3 4",
      "input touch none 1 1",
      "input touch moved 3",
      "input accel 1 2",
      "input accel 1 2 inf",
      "input key left sideways",
      "input key 7 down",
      "ads default-ready maybe",
  };
  // K and F are never stored, so both gets answer the default given with them, here and again
  // after the refused commands. Had `set-int K 1.5` stored its 1 before being refused, the later
  // answer would be 1 and not 5.
  const std::string before = "seed 3\nload 1\nframe 30\nget-int K 5\nget-float F 2\n";
  const std::string after = "frame 60\nget Player_Blue\nget Spawner\nget-int K 5\nget-float F 2\ncount\n";
  std::string noisy = before;
  for (const auto& c : refused) noisy += c + "\n";
  int status = 0;
  const auto clean = runDriver(before + after, status);
  const auto lines = runDriver(noisy + after, status);
  // The number of commands in `before`. It must change with that script, because the refused
  // answers are cut out from this position on.
  const size_t head = 5;
  // Must hold before the ranges below are cut, as they rely on there being one answer for each
  // refused command.
  ASSERT_EQ(lines.size(), clean.size() + refused.size());
  for (size_t i = 0; i < refused.size(); ++i)
    EXPECT_EQ(lines[head + i].rfind(R"({"ok":false,"error":")", 0), 0u)
        << refused[i] << " -> " << lines[head + i];
  std::vector<std::string> rest(lines.begin(), lines.begin() + head);
  rest.insert(rest.end(), lines.begin() + long(head + refused.size()), lines.end());
  // The 60 frames and the object count in `after` also bring out changes that no answer shows
  // directly, such as a new seed or an extra frame.
  EXPECT_EQ(rest, clean);
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  // A PNG opens with an 8-byte signature, then the first chunk's 4-byte length and 4-byte type.
  // The width therefore starts at byte 16 and the height at byte 20, both with the highest byte
  // first. A file that can't be read leaves zeros, so the size comes out as 0 by 0.
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

TEST(Driver, ARefusedScreenSizeIsNeverApplied) {
  test::TempDir dir;
  const auto shot = dir / "shot.png";
  int status = 0;
  const auto lines = runDriver(
      "screen 100 200\nscreen 20000 10\nscreen 300 x\nscreen 0 5\n"
      "screen 300 400 0 0 50 500\nscreen 300 400 -1 0 50 50\nload 1\nscreenshot " +
          shot.string() + "\n",
      status);
  ASSERT_EQ(lines.size(), 8u);
  // Answers 1 to 5 are the bad sizes and safe areas. Number 4 asks for a safe area 500 high on a
  // screen 400 high.
  for (size_t i = 1; i < 6; ++i) EXPECT_EQ(lines[i].rfind(R"({"ok":false)", 0), 0u) << lines[i];
  EXPECT_EQ(lines[1], R"({"ok":false,"error":"the screen size must be between 1 and 16384 pixels"})");
  EXPECT_EQ(lines[4], R"({"ok":false,"error":"the safe area must lie inside the screen"})");
  // Only the first command was accepted. Some refused ones began with usable numbers, such as 300
  // and 400, and none of these may show in the picture.
  EXPECT_EQ(pngSize(shot), std::make_pair(100, 200));
}

TEST(Driver, EveryAnswerIsUtf8Json) {
  int status = 0;
  const auto lines = runDriver(
      "\xFF\xFEnope\nget-int \"caf\xC3\xA9\" 4\ncall \"A\x01\xC3\" X\nset-int \"\xE2\x82\" 1\n", status);
  const std::string fffd = "\xEF\xBF\xBD";
  // FF and FE are replaced one by one, and the lone C3 becomes a single mark beside the escaped
  // control character. The last command succeeds although its key is cut-short UTF-8: the rule is
  // about what the driver writes.
  const std::vector<std::string> expected = {
      R"({"ok":false,"error":"unknown command ')" + fffd + fffd + R"(nope'"})",
      R"({"ok":true,"value":4})",
      R"({"ok":false,"error":"no object at path 'A\u0001)" + fffd + R"('"})",
      R"({"ok":true})",
  };
  EXPECT_EQ(lines, expected);
  for (const auto& l : lines) EXPECT_TRUE(isUtf8(l)) << l;
}

TEST(Driver, ArrowKeysSteerAsTheAxisDoes) {
  // The keyboard steers over the axis as it does over a stick; both arrows cancel out.
  struct Case {
    std::string keys, axis;
  };
  // With both arrows down the axis value 0.5 counts again, not zero. In the last row, letting go
  // of the key must equal an axis set back to 0.
  const Case cases[] = {
      {"input key left down\n", "input axis -1\n"},
      {"input key right down\n", "input axis 1\n"},
      {"input axis 0.5\ninput key left down\n", "input axis -1\n"},
      {"input axis 0.5\ninput key left down\ninput key right down\n", "input axis 0.5\n"},
      {"input key right down\nframe 5\ninput key right up\n", "input axis 1\nframe 5\ninput axis 0\n"},
  };
  // Each call is a new program with the same seed, so two results can differ only through
  // `commands`. That is why the positions may be compared exactly.
  auto playerAfter = [](const std::string& commands) {
    int status = 0;
    const auto lines =
        runDriver("seed 3\nload 1\nframe 30\n" + commands + "frame 20\nget Player_Blue\n", status);
    return lines.empty() ? std::vector<double>{} : positionOf(lines.back());
  };
  const std::vector<double> still = playerAfter("");
  ASSERT_EQ(still.size(), 3u);
  for (const Case& c : cases) {
    const std::vector<double> steered = playerAfter(c.keys);
    // Without this check, a driver that ignored both keys and axis would pass the comparison
    // below.
    EXPECT_NE(steered, still) << c.keys;
    EXPECT_EQ(steered, playerAfter(c.axis)) << c.keys;
  }
}

}  // namespace
}  // namespace sky
