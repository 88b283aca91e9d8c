// The game's command line: what each flag takes, and that every wrong value is refused whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/flags.h"
#include "app/options.h"

namespace sky {
namespace {

struct Parsed {
  bool ok = false;
  std::string error;
  Options options;
};

// Runs the parser as main would, with a program name in front. The pointers are taken only after
// that insertion, which may move the strings, and they stay valid until the function returns.
Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "skyhop");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  Parsed p;
  p.ok = parseOptions(int(argv.size()), argv.data(), p.options, p.error);
  return p;
}

TEST(GameFlags, WrongValuesAreRefusedInOneLineNamingFlagAndValue) {
  // Several rows sit just outside an edge: 63 and 16385 are one beyond the 64 and 16384 accepted
  // below, and 4294967296 is 2^32, one more than 32 bits hold. Others, such as "540x960x1",
  // "12abc" or "1,2,3,4x", begin with a good value, so a parser that stops at the first bad
  // character would take them. A leading space or plus sign is refused too.
  const std::vector<std::vector<std::string>> refused = {
      {"--size", "540x960junk"},
      {"--size", "540x"},
      {"--size", "x960"},
      {"--size", "540x960x1"},
      {"--size", "63x960"},
      {"--size", "540x16385"},
      {"--size", " 540x960"},
      {"--size", "+540x960"},
      {"--safe-area", "nan,1,2,3"},
      {"--safe-area", "1,2,3,4,5"},
      {"--safe-area", "1,2,3"},
      {"--safe-area", "1,2,3,"},
      {"--safe-area", "1,2,3,4x"},
      {"--safe-area", "1,-0.5,3,4"},
      {"--seed", "4294967296"},
      {"--seed", "-1"},
      {"--seed", "12abc"},
      {"--seed", ""},
      {"--scene", "-1"},
      {"--scene", "1.5"},
      {"--scene", "99999999999"},
      {"--frames", "-1"},
      {"--frames", "ten"},
      {"--language", ""},
      {"--data-dir", ""},
  };
  for (const auto& args : refused) {
    const Parsed p = parse(args);
    EXPECT_FALSE(p.ok) << args[0] << " " << args[1];
    // The value is quoted as given, so an empty one still shows: "--seed does not take ''".
    EXPECT_NE(p.error.find(args[0] + " does not take '" + args[1] + "'"), std::string::npos) << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
  }
}

TEST(GameFlags, MissingValuesAndUnknownFlagsAreRefused) {
  // Each row pairs the arguments with a part of the expected message. A flag lacks its value when
  // it comes last, even after good flags, as with --replay. The safe area is checked against the
  // size given beside it: 100 + 301 = 401 exceeds 400.
  for (const auto& [args, says] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--seed"}, "--seed needs a value"},
           {{"--frames", "1", "--replay"}, "--replay needs a value"},
           {{"--sizes", "10x10"}, "unknown option '--sizes'"},
           {{"-seed", "1"}, "unknown option '-seed'"},
           {{"--size", "300x400", "--safe-area", "0,100,300,301"}, "does not lie inside the 300x400 screen"},
       }) {
    const Parsed p = parse(args);
    EXPECT_FALSE(p.ok) << args[0];
    EXPECT_NE(p.error.find(says), std::string::npos) << p.error;
  }
}

TEST(GameFlags, GoodValuesAreTakenAtTheirEdges) {
  // The seed is above 2147483647, the most a signed 32-bit int holds. The safe area touches the
  // right edge exactly, 0 + 64 = 64, and 2e2 shows that exponents are read.
  const Parsed p = parse({"--seed", "3000000000", "--size", "64x16384", "--safe-area", "0,1.5,64,2e2",
                          "--scene", "3", "--frames", "0", "--language", "French", "--fullscreen"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.seed, 3000000000u);
  EXPECT_EQ(p.options.width, 64);
  EXPECT_EQ(p.options.height, 16384);
  ASSERT_TRUE(p.options.safeArea);
  EXPECT_EQ(*p.options.safeArea, (std::array<float, 4>{0, 1.5f, 64, 200}));
  EXPECT_EQ(p.options.scene, 3);
  EXPECT_TRUE(p.options.sceneGiven);
  EXPECT_EQ(p.options.frames, 0);
  EXPECT_TRUE(p.options.headless) << "a frame count runs headless";
  EXPECT_EQ(p.options.language, "French");
  EXPECT_TRUE(p.options.fullscreen);
  // 2^32 - 1, the largest seed; one more is among the refused values above.
  EXPECT_EQ(parse({"--seed", "4294967295"}).options.seed, 4294967295u);
  EXPECT_TRUE(parse({"--driver"}).options.headless);
  // A scene alone does not make the run headless, unlike a frame count or --driver.
  EXPECT_FALSE(parse({"--scene", "0"}).options.headless);
  EXPECT_TRUE(parse({"--help"}).options.showHelp);
}

TEST(GameFlags, HelpListsEveryFlagOnce) {
  const std::string help = optionsHelp();
  // The trailing space ends each flag or its value name, so a longer one that merely starts the
  // same does not match.
  for (const char* flag :
       {"--scene N ", "--size WxH ", "--fullscreen ", "--safe-area X,Y,W,H ", "--seed N ", "--language NAME ",
        "--platform NAME ", "--data-dir DIR ", "--headless ", "--frames N ", "--screenshot FILE ",
        "--driver ", "--autoplay ", "--record FILE ", "--replay FILE ", "--help "}) {
    const size_t at = help.find(std::string("\n  ") + flag);
    EXPECT_NE(at, std::string::npos) << flag;
    // Searches on from just past the first hit. If there was none, npos + 1 wraps to 0 and this
    // search finds nothing either, so a missing flag fails only the check above.
    EXPECT_EQ(help.find(std::string("\n  ") + flag, at + 1), std::string::npos) << flag;
  }
}

// The page hands over whatever its address holds: what the game does not take is passed over.
TEST(Flags, PassedOverFlagsAreListedAndTheirValueSkipped) {
  int scene = 0;
  Flags flags("t", "usage");
  // The parser writes into the variable handed over here, so scene must outlive the parse call.
  flags.integer("--scene", "N", "", scene, 0, 10).passUnknown();
  // The 2 does not start like a flag, so it is skipped as the value of --zoom. --quiet comes last
  // and has no value to skip.
  const char* argv[] = {"t", "--zoom", "2", "--scene", "4", "--quiet"};
  ASSERT_TRUE(flags.parse(6, argv)) << flags.error();
  EXPECT_EQ(scene, 4);
  EXPECT_EQ(flags.ignored(), (std::vector<std::string>{"--zoom", "--quiet"}));
}

TEST(Flags, NumbersAreFiniteAndInRangeWithAnOpenLowEnd) {
  // The range runs from 0 to 30 with the low end left out: 0 is refused, 1e-9 and 30 are taken.
  // "1e" and "2,5" start as numbers but do not end as one.
  for (const auto& [text, ok] : std::vector<std::pair<const char*, bool>>{{"0", false},
                                                                          {"1e-9", true},
                                                                          {"30", true},
                                                                          {"30.0001", false},
                                                                          {"inf", false},
                                                                          {"nan", false},
                                                                          {"1e", false},
                                                                          {"2,5", false},
                                                                          {"-3", false},
                                                                          {".5", true}}) {
    // Lies outside the accepted range, so a value still at -1 afterwards proves that nothing was
    // written.
    float speed = -1;
    Flags flags("t", "usage");
    flags.number("--speed", "U", "", speed, 0, 30, true);
    const char* argv[] = {"t", "--speed", text};
    EXPECT_EQ(flags.parse(3, argv), ok) << text;
    EXPECT_EQ(speed != -1, ok) << text << ": a refused value leaves the default";
  }
}

}  // namespace
}  // namespace sky
