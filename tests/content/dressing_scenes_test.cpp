/*
 * Loads the game's real scenes headless with a fixed seed and measures what the dressing, the
 * cameras and the interface do in them. A test picks a scene number and a screen through the
 * fixture's load, steps the engine by frames of a chosen length, and reads positions straight from
 * the world. The fixture's own frame also keeps the player alive, so it needs a scene with a
 * Player in it; the showcase tests step the engine directly instead. Each load starts a new app,
 * so pointers into the world of an earlier load are dead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/setup.h"
#include "content/dressing_tuning.h"
#include "engine/audio/audio_system.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/render_system.h"
#include "game/common/tags.h"
#include "game/levelgen/background_init.h"
#include "game/levelgen/random_clouds.h"
#include "game/run/player.h"
#include "game/screen/s_c_camera_ratio.h"
#include "game/screen/s_c_canvas_ratio.h"
#include "game/showcase/demo.h"
#include "tests/common/quiet_app.h"
#include "tests/common/temp_dir.h"

namespace sky {
namespace {

// A screen to load a scene on: by default a 1080 by 1920 phone with no safe area set. The
// constructor lets a test give only the leading values in braces, as in {1440, 3200}, and lets
// load take {} for the usual phone.
struct Screenful {
  Screenful(int width = 1080, int height = 1920, std::optional<std::array<float, 4>> safeArea = {},
            PlatformKind kind = PlatformKind::Phone)
      : w(width), h(height), safe(safeArea), platform(kind) {}
  int w, h;
  // Left edge, lower bound, width and height in pixels: {0, 48, 1080, 2232} on a 2400 high screen
  // spans 48 to 2280 and leaves 120 at the other end.
  std::optional<std::array<float, 4>> safe;
  PlatformKind platform;
};

struct Scenes : ::testing::Test {
  test::TempDir dir;
  std::unique_ptr<App> app;

  void load(int scene, const Screenful& s = {}) {
    // The old app goes before the new one opens the same data folder, so two never share it. What
    // one load saved there is still on disk for the next.
    app.reset();
    app = test::quietApp(dir.path(), 7);
    ASSERT_TRUE(app);
    // The screen is described before the scene loads, so whatever fits itself to the screen while
    // loading already finds the right size.
    app->screenWidth = s.w;
    app->screenHeight = s.h;
    app->safeArea = s.safe;
    app->platform = s.platform;
    ASSERT_EQ(app->load(scene), "") << "scene " << scene;
  }
  Engine& engine() { return *app->engine; }
  GameObject* find(const char* path) { return engine().world().find(path, true); }
  Camera& camera() { return *Camera::main(engine().world()); }
  float cameraY() { return camera().gameObject().transform().position().y; }
  Player& player() { return *find(tags::kPlayerName)->get<Player>(); }
  // Looks clouds up by object name on every call, because they come and go as the player climbs.
  // The result is a snapshot and follows no later frame.
  std::vector<float> cloudHeights() {
    std::vector<float> out;
    engine().world().forEach([&](GameObject& o) {
      if (o.name() == "Cloud") out.push_back(o.transform().position().y);
    });
    return out;
  }
  // Hazards spare the player, and the bottom zone's mark is wiped: nothing here ends the climb.
  void frame(double seconds = 1.0 / 60) {
    // Set again before every frame, since the frame itself may change either flag. Both are
    // written ahead of the engine's step, so the step never starts with the player marked dead.
    player().noDamage = true;
    player().deadth = false;
    engine().frame(seconds);
  }
};

// ---- the run scene's clouds and background ----

TEST_F(Scenes, CloudsStayAheadOfTheViewThroughARocketClimbAndSlowFrames) {
  load(1, {1440, 3200});  // the tallest view: 7.78 above the camera
  const float halfView = camera().usableSize();
  auto* clouds = find("Clouds")->get<randomClouds>();
  player().rocket_is_active = true;
  // Starting values far outside any real one, so the first check replaces them.
  float leastLead = 1e9f, lowestBelow = 1e9f;
  size_t most = 0;
  // Runs after each frame and keeps the worst case seen, so a lapse of a single frame still fails
  // the test at the end. Heights are taken relative to the camera, which makes places below it
  // negative.
  auto check = [&] {
    leastLead = std::min(leastLead, clouds->cloudFront().y - cameraY());
    const std::vector<float> at = cloudHeights();
    most = std::max(most, at.size());
    for (float y : at) lowestBelow = std::min(lowestBelow, y - cameraY());
  };
  // Kept lit and unhurt every frame: a rocket pickup met on the way would end the climb's rocket.
  auto lit = [&] {
    player().rocket_is_active = true;
    player().noDamage = true;
  };
  // The loop has no limit on frames: it ends only because the rocket, lit again each time, keeps
  // raising the score to 3000.
  while (player().lastScore < 3000) {
    lit();
    frame();
    check();
  }
  // The slow part is judged by its own gain. 300 frames of about 4.7 units make some 1410, so the
  // 1000 asked for below leaves room, yet fails if the climb stalls.
  const float before = player().lastScore;
  for (int i = 0; i < 300; ++i) {  // a rocket at three frames a second: 4.7 units a frame
    lit();
    frame(1.0 / 3);
    check();
  }
  std::printf("least lead of the clouds over the camera %.1f, most clouds %zu, lowest %.1f below\n",
              leastLead, most, -lowestBelow);
  EXPECT_GT(player().lastScore, before + 1000);
  // With a half view of 7.78, the foremost cloud must stay more than 8.78 above the camera at the
  // worst moment, slow frames included.
  EXPECT_GT(leastLead, halfView + 1) << "a cloud is placed before its place comes into view";
  EXPECT_LT(most, 40u) << "the recycling area takes the clouds below";
  // The 6 units of slack exceed the 4.7 climbed in one slow frame, so a cloud that passes the line
  // between two frames does not fail the test.
  EXPECT_GT(lowestBelow, tuning::kRecycleLineBelowCamera - 6) << "none lingers far below the line";
}

TEST_F(Scenes, AViewAlwaysHoldsThreeToSixClouds) {
  load(1);
  const float half = camera().usableSize();
  player().rocket_is_active = true;  // a steady climb: every height passes through the view
  int fewest = 99, most = 0;
  // 7200 frames, two minutes of play. The first second is left out of the count.
  for (int i = 0; i < 60 * 120; ++i) {
    player().rocket_is_active = true;  // a pickup met on the way must not end it
    player().noDamage = true;
    frame();
    if (i < 60) continue;  // the first view holds the start's hills
    int seen = 0;
    // Each comparison adds 0 or 1, so this counts the clouds whose centre is less than half a view
    // from the camera, above or below. A cloud showing only its edge is not counted.
    for (float y : cloudHeights()) seen += std::fabs(y - cameraY()) < half;
    fewest = std::min(fewest, seen);
    most = std::max(most, seen);
  }
  std::printf("clouds in view: %d to %d (climbed to %.0f)\n", fewest, most, player().lastScore);
  EXPECT_GE(fewest, 3);
  EXPECT_LE(most, 6);
  EXPECT_GT(player().lastScore, 1000);
}

TEST_F(Scenes, TheFarLayerTrailsThePlayerAndTheHillsSlideAtTheirParallax) {
  load(1);
  GameObject* far = find("Background");
  ASSERT_NE(far, nullptr);
  frame();
  std::vector<ObjectRef> copies;
  for (const char* name : {"FarHills", "NearHills"})
    copies.push_back(find(name)->get<BackgroundInit>()->background_array_[0]);
  for (const ObjectRef& c : copies) {
    ASSERT_TRUE(c);
    EXPECT_EQ(c->transform().position().y, 0) << "the hills stay at the start";
    EXPECT_FLOAT_EQ(c->transform().position().z, -0.52f);
  }
  app->scripted.setAxis(1);  // steer right into the wall
  // Three seconds of steering, long enough for the layer to come to rest against its limit, where
  // the exact comparisons below hold.
  for (int i = 0; i < 180; ++i) frame();
  const Vec3 at = far->transform().position();
  EXPECT_FLOAT_EQ(at.x, dressing::kFollowLimit) << "held at its right limit";
  EXPECT_NEAR(at.z, 20, 1.0f) << "on its way back to 20";
  // At the limit a hill's place is simply the limit times its parallax. Both hills are checked in
  // the order they were collected, the far ones first.
  EXPECT_FLOAT_EQ(copies[0]->transform().position().x, dressing::kFollowLimit * dressing::kFarHillsParallax);
  EXPECT_FLOAT_EQ(copies[1]->transform().position().x, dressing::kFollowLimit * dressing::kNearHillsParallax);
  // Each frame it goes part of the way from where it was towards the player.
  frame();
  // The target is read after the frame, while at is a copy from before it, so the two describe the
  // start and the goal of this one step.
  const float target = find(tags::kPlayerName)->transform().position().y + dressing::kFollowAbove;
  const float moved = far->transform().position().y - at.y;
  // The product is negative only when the step and the way to the target have opposite signs, so
  // one check serves for a player above or below. No movement at all passes too.
  EXPECT_GE(moved * (target - at.y), 0) << "towards the player";
  EXPECT_LT(std::fabs(moved), std::fabs(target - at.y)) << "part of the way";
}

TEST_F(Scenes, TheCloudBanksDriftLeftForEverAndWrap) {
  load(1);
  GameObject* bank = find("CloudBank_0");
  ASSERT_NE(bank, nullptr);
  float leftmost = 1e9f, rightmost = -1e9f, biggestJump = 0, last = 0;
  // One minute of play, which must hold at least one wrap, or the range and the jump measured
  // below would fall short of a period.
  for (int i = 0; i < 60 * 60; ++i) {
    frame();
    const float x = bank->transform().position().x;
    // The drift is to the left, so x - last is negative on ordinary frames and positive only at
    // the wrap. The first frame is skipped because last holds no real place yet.
    if (i) biggestJump = std::max(biggestJump, x - last);
    leftmost = std::min(leftmost, x);
    rightmost = std::max(rightmost, x);
    last = x;
  }
  // The bank is sampled once a frame and can miss its very ends, so the span may fall up to 0.1
  // short of the period but must not exceed it.
  EXPECT_GT(rightmost - leftmost, dressing::kBankPeriod - 0.1f);
  EXPECT_LE(rightmost - leftmost, dressing::kBankPeriod);
  EXPECT_NEAR(biggestJump, dressing::kBankPeriod, 0.1f) << "it jumps back by one period";
}

// ---- every scene fits the screen ----

TEST_F(Scenes, EveryScreenSeesTheSameWorldWidth) {
  // One screen and what it should show. A width of 0 marks a screen wider than 3:4, where the
  // height is checked instead.
  struct Case {
    const char* name;
    int scene;
    Screenful screen;
    float width;       // the width of world seen
    float height = 0;  // of world seen, when the screen is wider than 3:4
  };
  const float run = dressing::kRunWorldWidth;
  const std::array<float, 4> notch{0, 48, 1080, 2232};
  const Case cases[] = {
      {"9:16", 1, {1080, 1920}, run},
      {"notched 9:20", 1, {1080, 2400, notch}, run},
      {"9:20", 1, {1440, 3200}, run},
      {"4:3 tablet", 1, {1536, 2048}, run},
      {"small desktop window", 1, {540, 960, {}, PlatformKind::Desktop}, run},
      {"landscape desktop window", 1, {1920, 1080, {}, PlatformKind::Desktop}, 0, run * 4 / 3},
      {"showcase, notched", 3, {1080, 2400, notch}, 8},
      {"showcase, landscape", 3, {1920, 1080, {}, PlatformKind::Desktop}, 0, 8.0f * 4 / 3},
  };
  for (const Case& c : cases) {
    load(c.scene, c.screen);
    engine().frame(1.0 / 60);
    const float size = camera().orthographicSize;
    // orthographicSize is half the height seen, so the width is twice that times the aspect. The
    // notched showcase needs 8 across 1080 by 2400 pixels, which makes a size of about 8.89.
    const float seenWidth = 2 * size * float(c.screen.w) / float(c.screen.h);
    if (c.width > 0) {
      EXPECT_NEAR(seenWidth, c.width, 1e-4f) << c.name;
    } else {
      // On a wide screen the height is that of a 3:4 view of the column. The showcase gets 8 * 4 /
      // 3 = 10.67, which at 1920 by 1080 shows about 18.96 across, well over the column's 8.
      EXPECT_NEAR(2 * size, c.height, 1e-4f) << c.name;
      EXPECT_GT(seenWidth, c.scene == 1 ? run : 8) << c.name << ": room at both sides of the column";
    }
    EXPECT_FLOAT_EQ(camera().columnWidth, c.scene == 1 ? run : 8)
        << c.name << ": the column the sides go on from";
  }
  // The desktop player keeps the lens: the world width, read as half the height.
  load(1, {1080, 1920, {}, PlatformKind::WindowsDesktop});
  // Here the size itself equals the run's width, so the view is twice that width high, unlike the
  // cases above.
  engine().frame(1.0 / 60);
  EXPECT_FLOAT_EQ(camera().orthographicSize, run);
  EXPECT_FLOAT_EQ(camera().columnWidth, run);
}

TEST_F(Scenes, EveryVirtualCameraAndEveryInterfaceRootIsFitted) {
  for (int scene : {0, 1, 2, 3}) {
    load(scene, {1080, 2400, std::array<float, 4>{0, 48, 1080, 2232}});
    World& w = engine().world();
    for (Component* c : w.componentsOf<VirtualCamera>())
      EXPECT_NE(c->gameObject().get<S_C_CameraRatio>(), nullptr)
          << "scene " << scene << ": " << c->gameObject().path();
    for (Component* c : w.componentsOf<Canvas>()) {
      const GameObject& root = c->gameObject();
      // The safe-area panel stands on the root, or on a veil that covers the whole screen.
      bool panel = false;
      // Searches two levels below the root and no deeper: a panel nested further down would count
      // as absent.
      for (const GameObject* child : root.children()) {
        panel = panel || child->get<S_C_CanvasRatio>();
        for (const GameObject* inner : child->children()) panel = panel || inner->get<S_C_CanvasRatio>();
      }
      EXPECT_TRUE(panel) << "scene " << scene << ": " << root.path() << " has no safe-area panel";
    }
  }
}

TEST_F(Scenes, TheShowcaseLegendStaysInsideTheSafeArea) {
  load(3, {1080, 2400, std::array<float, 4>{0, 48, 1080, 2232}});
  engine().frame(1.0 / 60);
  engine().frame(1.0 / 60);
  const GameObject* legend = find("Canvas/SafeArea/Legend");
  ASSERT_NE(legend, nullptr);
  const UiRect r = legend->get<RectTransform>()->rect();
  EXPECT_GE(r.min.y, 48);
  // 2280 is the safe area's start of 48 plus its height of 2232. The height check after it keeps a
  // collapsed legend from passing.
  EXPECT_LE(r.max.y, 2280);
  EXPECT_GT(r.height(), 200);
}

// ---- the showcase ----

TEST_F(Scenes, TheShowcaseHasEverythingItsDriverNeeds) {
  load(3);
  Demo* demo = find("Demo")->get<Demo>();
  ASSERT_NE(demo, nullptr);
  std::vector<std::string> errors;
  demo->validate(errors);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  const std::vector<std::string> known = engine().system<AudioSystem>()->clipNames();
  // Pointers to the lists, so the loop reads the demo's own members without copying them.
  for (auto* list : {&demo->jumpSounds, &demo->explosionSounds, &demo->coinSounds, &demo->powerUpSounds,
                     &demo->gameOverSounds, &demo->laserSounds}) {
    EXPECT_EQ(list->size(), 30u);
    // binary_search relies on clipNames() being in sorted order; an unsorted list could report a
    // clip missing that is there.
    for (const std::string& clip : *list)
      EXPECT_TRUE(std::binary_search(known.begin(), known.end(), clip)) << clip << " is no preset";
  }
  for (auto* list : {&demo->playerSprites, &demo->explosionSprites, &demo->coinSprites, &demo->powerUpSprites,
                     &demo->gameOverSprites})
    for (const Sprite& s : *list) EXPECT_TRUE(s) << "a sprite of the showcase is missing";
  EXPECT_EQ(demo->explosionSprites.size(), 8u);
  EXPECT_EQ(demo->coinSprites.size(), 6u);
}

TEST_F(Scenes, TheShowcasePlaysOnTheDigitKeysInAHeadlessRun) {
  load(3);
  // One frame with the key down and one with it up, so each press is separate and the keys never
  // overlap.
  auto press = [&](Key k) {
    app->scripted.setKey(k, true);
    engine().frame(1.0 / 60);
    app->scripted.setKey(k, false);
    engine().frame(1.0 / 60);
  };
  for (Key k : {Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4, Key::Digit5, Key::Digit6}) press(k);
  const auto& events = engine().system<AudioSystem>()->recorder()->events();
  std::vector<std::string> played;
  for (const AudioEvent& e : events)
    if (e.kind == AudioEvent::Kind::Play) played.push_back(e.clip);
  // The whole list is compared in order: each digit must start exactly one clip, and nothing else
  // may play in between.
  EXPECT_EQ(played, (std::vector<std::string>{"demo_jump_00", "demo_powerup_00", "demo_gameover_00",
                                              "demo_laser_00", "demo_coin_00", "demo_explosion_00"}));
  // Headless frames draw nothing, yet the shot flies while the view holds it, then goes.
  Demo* demo = find("Demo")->get<Demo>();
  ASSERT_EQ(demo->shotsInFlight().size(), 1u);
  // The reference turns false once its object is gone, which is how the loop below sees the end of
  // the flight. The cap of 300 frames, five seconds, stops a shot that never goes.
  const ObjectRef shot = demo->shotsInFlight()[0];
  const float start = shot->transform().position().y;
  int frames = 0;
  while (shot && frames < 300) {
    engine().frame(1.0 / 60);
    ++frames;
  }
  EXPECT_FALSE(shot);
  const float top = cameraY() + camera().usableSize();
  // The time is counted from start, not from the key press, as frames had already passed by then.
  // A shot 6 units short of the vanishing height, 0.25 above the view, needs 6 / 12 = 0.5 seconds
  // or 30 frames; 0.1 allows six frames either way.
  EXPECT_NEAR(frames / 60.0f, (top + 0.25f - start) / 12, 0.1f) << "flew up at 12 a second to the view's top";
}

}  // namespace
}  // namespace sky
