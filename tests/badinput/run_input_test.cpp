// Input no sane device gives and frames no sane machine takes, on the real run scene: each is
// clamped or dropped, nothing in the scene becomes NaN or leaves the level, and the store keeps
// what it held.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/setup.h"
#include "game/run/player.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The real game headless in the run scene, with the steering mode of the "Input" key.
class RunScene {
 public:
  explicit RunScene(int inputMode) {
    Options options;
    options.dataDir = dir.path().string();
    options.seed = 3;
    app = makeApp(options, true);
    app->engine->log().setEcho(false);
    Store& store = app->engine->store();
    store.setInt("Input", inputMode);
    store.setInt("LANGUAGE", 2);
    store.setInt("Player_Skin_2_Locked", 1);
    store.setFloat("Rocket multiplier", 1.3f);
    EXPECT_EQ(app->load(1), "");
    driver = std::make_unique<Driver>(*app);
  }
  std::string say(const std::string& command) {
    bool quit = false;
    return driver->execute(command, quit);
  }
  GameObject* player() const { return app->engine->world().find("Player_Blue"); }
  Vec3 playerAt() const { return player() ? player()->transform().position() : Vec3{kNaN, kNaN, kNaN}; }

  test::TempDir dir;
  std::unique_ptr<App> app;
  std::unique_ptr<Driver> driver;
};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Case {
  const char* what;
  int inputMode;  // 0 touch pad, 1 tilt
  std::function<void(RunScene&)> bad;
  std::function<void(RunScene&)> same;  // what the bad input must amount to; empty: only sanity
};

void still(RunScene&) {}
void frames(RunScene& s, int n, double dt) {
  for (int i = 0; i < n; ++i) s.app->engine->frame(dt);
}

TEST(BadRunInput, IsClampedOrDroppedAndNothingGoesWrong) {
  const auto tilt = [](Vec3 a) { return [a](RunScene& s) { s.app->scripted.setAcceleration(a); }; };
  const auto say = [](std::string c) {
    return [c](RunScene& s) { EXPECT_EQ(s.say(c), R"({"ok":true})") << c; };
  };
  const Case cases[] = {
      {"NaN tilt steers nothing", 1, tilt({kNaN, kNaN, kNaN}), still},
      {"a NaN sideways tilt alone steers nothing", 1, tilt({kNaN, -1, 0}), tilt({0, -1, 0})},
      {"an infinite tilt is no reading", 1, tilt({kInf, -kInf, kInf}), still},
      {"a tilt of 1e30 g is the largest one", 1, tilt({-1e30f, 0, 0}), tilt({-8, 0, 0})},
      {"a drag of 10^6 pixels is a glitch and dropped", 0, say("input touch moved 1000000 0"),
       say("input touch stationary")},
      {"a drag of -10^6 pixels upward too", 0, say("input touch moved 2 -1000000"),
       say("input touch stationary")},
      {"a drag of 10^6 pixels while tilting changes nothing", 1, say("input touch moved -1000000 0"), still},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunScene bad(c.inputMode), same(c.inputMode);
    frames(bad, 30, 1.0 / 60);
    frames(same, 30, 1.0 / 60);
    c.bad(bad);
    c.same(same);
    for (int i = 0; i < 120; ++i) {
      frames(bad, 1, 1.0 / 60);
      frames(same, 1, 1.0 / 60);
      ASSERT_TRUE(finite(bad.playerAt())) << "frame " << i;
      ASSERT_EQ(bad.playerAt(), same.playerAt()) << "frame " << i;
    }
    EXPECT_LT(std::fabs(bad.playerAt().x), 3.0f) << "inside the walls";
  }
}

// Every live object's place is a number, and the store holds what it was given.
void expectSane(RunScene& s) {
  s.app->engine->world().forEach(
      [](GameObject& o) { EXPECT_TRUE(finite(o.transform().position())) << o.name(); });
  if (GameObject* p = s.player()) {
    EXPECT_LT(std::fabs(p->transform().position().x), 3.0f);
  }
  const Store& store = s.app->engine->store();
  EXPECT_EQ(store.getInt("LANGUAGE"), 2);
  EXPECT_EQ(store.getInt("Player_Skin_2_Locked"), 1);
  EXPECT_EQ(store.getFloat("Rocket multiplier"), 1.3f);
  for (const LogLine& line : s.app->engine->log().pending())
    EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST(BadRunInput, TenSecondFramesCountAsAThirdOfASecondInARunAndItsEnd) {
  RunScene slow(0), clamped(0);
  frames(slow, 20, 10.0);
  frames(clamped, 20, 1.0 / 3.0);
  ASSERT_NE(slow.player(), nullptr) << "still bouncing on the first platform";
  EXPECT_EQ(slow.playerAt(), clamped.playerAt());
  expectSane(slow);

  // Through death, its panel and a retry, ten seconds at a time.
  for (RunScene* s : {&slow, &clamped}) s->say("set Player_Blue Player.deadth true");
  frames(slow, 12, 10.0);
  frames(clamped, 12, 1.0 / 3.0);
  EXPECT_EQ(slow.say("get Canvas/DeathPanel/Retry"), clamped.say("get Canvas/DeathPanel/Retry"));
  EXPECT_EQ(slow.say("call Canvas/DeathPanel/Retry ReloadGame"), R"({"ok":true})");
  frames(slow, 30, 10.0);
  EXPECT_EQ(slow.app->engine->activeScene(), 1);
  expectSane(slow);
}

}  // namespace
}  // namespace sky
