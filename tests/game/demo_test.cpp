/*
 * Runs the six-key showcase with scripted key presses and checks the clips it asks for, the
 * sprites it shows, how its objects move and how its shots end. ShowcaseRig builds a complete
 * scene around one Demo, with a recorder in place of audible sound and with sprites that are known
 * by name. Tests set keys, advance in frames of 1/60 s, and then read the recorder, the renderers
 * or the Demo's described fields. Drawing is added where a test needs it, since the life of a shot
 * depends on what the camera sees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/showcase/demo.h"
#include "tests/common/described.h"

namespace sky {
namespace {

// Uses the build directory when the environment names one; otherwise the path is relative to the
// directory the test is started from.
std::string soundDir() {
  const char* build = std::getenv("SKYHOP_BUILD_DIR");
  return build ? std::string(build) + "/assets/sounds" : std::string("assets/sounds");
}

// Makes exactly as many names as a list must hold, numbered with two digits: demo_coin_00,
// demo_coin_01 and so on. A shorter list is what validate() reports.
std::vector<std::string> clips(const char* base) {
  std::vector<std::string> out;
  for (int i = 0; i < Demo::kSoundsPerList; ++i) {
    // The longest name used, such as demo_explosion_29, has 17 characters. snprintf would cut a
    // longer one off at 39 instead of writing past the end.
    char name[40];
    std::snprintf(name, sizeof name, "%s_%02d", base, i);
    out.emplace_back(name);
  }
  return out;
}

// A sprite with no picture behind it. The name lets a test recognise what is shown, and the size
// gives the object its extent in the world.
Sprite named(const std::string& name, Vec2 size = {0.6f, 0.6f}) {
  auto info = std::make_shared<Sprite::Info>();
  info->name = name;
  info->worldSize = size;
  return Sprite(info);
}

std::vector<Sprite> frames(const char* base, int count) {
  std::vector<Sprite> out;
  for (int i = 0; i < count; ++i) out.push_back(named(std::string(base) + std::to_string(i)));
  return out;
}

// The showcase's behaviour with every reference and list set, on an engine with the silent audio
// service (which records what is played), and with offscreen drawing when asked.
struct ShowcaseRig {
  // The order of these members matters. The library is built with the log, and the engine may own
  // a render system that was given the library; members are destroyed in reverse, so the engine
  // goes before both.
  Log spriteLog;
  SpriteLibrary library{"", spriteLog};
  Engine engine;
  ScriptedInput input;
  NullAudioBackend* recorder = nullptr;
  RenderSystem* render = nullptr;
  Demo* demo = nullptr;
  GameObject *hopper = nullptr, *figure = nullptr, *muzzle = nullptr;

  ShowcaseRig() {
    spriteLog.setEcho(false);
    engine.log().setEcho(false);
    engine.input().setSource(&input);
    auto& audio =
        engine.addSystem(std::make_unique<AudioSystem>(engine.log(), AudioConfig{soundDir(), false}));
    recorder = audio.recorder();
    GameObject& cam = engine.world().create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    cam.add<Camera>().orthographicSize = 5;  // 10 units tall: the view ends at y = 5

    hopper = &engine.world().create("Hopper");
    figure = &engine.world().create("GameOver");
    // The figure's home: after its fall it must be back at exactly this position.
    figure->transform().setPosition({-1, 0, 0});
    muzzle = &engine.world().create("LaserSpawn");
    muzzle->transform().setPosition({1, 0.5f, 0});
    GameObject& o = engine.world().create("Demo");
    demo = &o.add<Demo>();
    demo->audioSource = Ref<AudioSource>(o.add<AudioSource>());
    demo->jumpSounds = clips("demo_jump");
    demo->playerSprites = {named("stand"), named("air")};
    demo->player = ObjectRef(*hopper);
    demo->playerSpriteRenderer = Ref<SpriteRenderer>(hopper->add<SpriteRenderer>(named("stand")));
    demo->explosionSounds = clips("demo_explosion");
    demo->explosionSprites = frames("boom", 4);
    // Has no sprite at first, so shown("Explosion") starts as an empty name.
    demo->explosionSpriteRenderer =
        Ref<SpriteRenderer>(engine.world().create("Explosion").add<SpriteRenderer>());
    demo->coinSounds = clips("demo_coin");
    demo->coinSprites = frames("coin", 6);
    demo->coinSpriteRenderer =
        Ref<SpriteRenderer>(engine.world().create("Coin").add<SpriteRenderer>(demo->coinSprites[0]));
    demo->powerUpSounds = clips("demo_powerup");
    demo->powerUpSprites = {named("idle"), named("lit")};
    demo->powerUpSpriteRenderer =
        Ref<SpriteRenderer>(engine.world().create("PowerUp").add<SpriteRenderer>(named("idle")));
    demo->gameOverSounds = clips("demo_gameover");
    demo->gameOverSprites = {named("calm"), named("dizzy")};
    demo->gameOverSpriteRenderer = Ref<SpriteRenderer>(figure->add<SpriteRenderer>(named("calm")));
    demo->gameOverGo = ObjectRef(*figure);
    demo->laserSounds = clips("demo_laser");
    // Builds a new object for each shot. The sprite's size of 0.15 by 0.5 decides when a shot
    // counts as out of view.
    demo->laserPrefab = Template("shot", [](Engine& e) -> GameObject& {
      GameObject& shot = e.world().create("Shot");
      shot.add<SpriteRenderer>(named("laser", {0.15f, 0.5f}));
      return shot;
    });
    demo->laserSpawnPosition = ObjectRef(*muzzle);
  }

  /// Draws offscreen: every frame as a window would, or only for screenshots as a headless run.
  void addDrawing(bool eachFrame) {
    // At 108 by 192 the view is 10 units tall and 5.625 wide, so its sides are at x = -2.8 and
    // 2.8.
    render = &engine.addSystem(RenderSystem::offscreen(library, engine.log(), 108, 192));
    render->setDrawEachFrame(eachFrame);
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
  }
  // Rounds to whole frames: 0.33 s is 19.8 frames and runs 20, and 0 runs none.
  void seconds(double s) { frame(int(std::lround(s * 60))); }
  /// Pressed for one frame, then let go on the next.
  void press(Key key) {
    // Costs two frames in all. The second one, with the key up, lets the next call count as a new
    // press.
    input.setKey(key, true);
    frame();
    input.setKey(key, false);
    frame();
  }
  /// The clips played so far whose names start with `base`, in order.
  std::vector<std::string> played(const std::string& base) const {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
    // test.
    for (const AudioEvent& e : recorder->events())
      if (e.kind == AudioEvent::Kind::Play && e.clip.rfind(base, 0) == 0) out.push_back(e.clip);
    return out;
  }
  // Reads the Demo's inner state by field name. The caller picks the member that fits the field's
  // type: b for a flag, i for an index, f for a delay.
  FieldValue field(const char* name) { return test::described(*demo).at(name); }
  std::string shown(const char* object) {
    return engine.world().find(object)->get<SpriteRenderer>()->sprite.name();
  }
};

// The rig is a separate base, so a test can also create rigs of its own, as the laser test does.
struct Showcase : ShowcaseRig, ::testing::Test {};

TEST_F(Showcase, KeyFiveTwiceInOneCoinSpinPlaysOneSound) {
  input.setKey(Key::Digit5, true);
  frame();
  EXPECT_TRUE(field("aniCoin").b);
  input.setKey(Key::Digit5, false);
  frame();
  // The key was up for a frame, so this is a genuine second press, and what rejects it is the
  // running spin.
  input.setKey(Key::Digit5, true);  // again, mid-spin
  frame();
  input.setKey(Key::Digit5, false);
  EXPECT_EQ(played("demo_coin"), std::vector<std::string>{"demo_coin_00"});
  EXPECT_EQ(field("coinSoundIndex").i, 1);
  seconds(0.5);
  EXPECT_FALSE(field("aniCoin").b);
  // Plays clip 01 and not 02, which shows that the rejected press did not use up a place in the
  // list.
  press(Key::Digit5);
  EXPECT_EQ(played("demo_coin"), (std::vector<std::string>{"demo_coin_00", "demo_coin_01"}));
}

TEST_F(Showcase, TheCoinShowsEachFrameInTurnThenItsIdlePicture) {
  input.setKey(Key::Digit5, true);
  std::vector<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    frame();
    input.setKey(Key::Digit5, false);
    // Notes a sprite only when it changes. The list therefore proves the order and that no picture
    // is skipped, but says nothing about how long one stays.
    if (seen.empty() || seen.back() != shown("Coin")) seen.push_back(shown("Coin"));
  }
  // coin0 is both the idle picture and the first frame, shown on the very first use one frame later.
  EXPECT_EQ(seen, (std::vector<std::string>{"coin0", "coin1", "coin2", "coin3", "coin4", "coin5", "coin0"}));
  EXPECT_FALSE(field("aniCoin").b);
  EXPECT_GT(field("aniCoinDelay").f, 0) << "the delay keeps what the last run left";
}

TEST_F(Showcase, KeyOneHeldHopsAgainEachTimeTheCharacterLands) {
  input.setKey(Key::Digit1, true);
  int landings = 0, hopsAfterLanding = 0;
  float peak = 0;
  bool wasDown = true, landedLastFrame = false;
  std::vector<int> takeOffs;
  for (int i = 0; i < 60 * 5; ++i) {
    frame();
    const float y = hopper->transform().position().y;
    peak = std::max(peak, y);
    // Looks at the frame after a landing: with the key held, the character must already be off the
    // ground again.
    if (landedLastFrame && y > 0) ++hopsAfterLanding;
    // Comparing with exactly 0 works because a landing puts the character at 0 itself and not
    // merely near it.
    landedLastFrame = !wasDown && y == 0;
    if (landedLastFrame) ++landings;
    if (wasDown && y > 0) takeOffs.push_back(i);
    wasDown = y == 0;
  }
  const std::vector<std::string> hops = played("demo_jump");
  EXPECT_GE(landings, 6);
  // If the loop ends on a landing, the hop that follows was never seen, so that landing is taken
  // off.
  EXPECT_EQ(hopsAfterLanding, landings - (landedLastFrame ? 1 : 0)) << "each landing hops on the next frame";
  EXPECT_EQ(hops.size(), takeOffs.size());
  EXPECT_NEAR(peak, 0.85f, 0.06f) << "about 0.8 high (0.885 in frames of 1/60 s)";
  ASSERT_GE(takeOffs.size(), 3u);
  // Measured from one take-off to the next, so it includes the short touch of the ground between
  // two hops.
  const float airTime = float(takeOffs[2] - takeOffs[1]) / 60;
  EXPECT_NEAR(airTime, 0.72f, 0.05f) << "about 0.7 s in the air";

  input.setKey(Key::Digit1, false);
  // Longer than a whole hop of about 0.72 s, so a jump under way when the key is released has
  // finished.
  seconds(1);
  EXPECT_EQ(hopper->transform().position().y, 0) << "let go, it lands and stays";
  EXPECT_EQ(shown("Hopper"), "stand");
}

TEST_F(Showcase, TheThirtyFirstPressPlaysTheFirstClipAgain) {
  struct Case {
    Key key;
    const char* list;
    double wait;  // until its animation is over
  };
  // The waits must outlast the animations, because a press during one is ignored and would leave
  // the count short of 31. Shots do not block each other, so the laser needs no wait.
  for (const Case c : {Case{Key::Digit2, "demo_powerup", 0.8}, Case{Key::Digit3, "demo_gameover", 2.1},
                       Case{Key::Digit4, "demo_laser", 0}, Case{Key::Digit5, "demo_coin", 0.4},
                       Case{Key::Digit6, "demo_explosion", 0.6}}) {
    for (int i = 0; i < 31; ++i) {
      press(c.key);
      seconds(c.wait);
    }
    const std::vector<std::string> got = played(c.list);
    // Has to be an ASSERT: the lines below read elements 29 and 30, which a shorter list would not
    // have.
    ASSERT_EQ(got.size(), 31u) << c.list;
    EXPECT_EQ(got[29], std::string(c.list) + "_29");
    EXPECT_EQ(got[30], std::string(c.list) + "_00");
  }
}

TEST_F(Showcase, KeyThreeDuringTheFallIsIgnoredUntilTheFigureIsBack) {
  press(Key::Digit3);
  EXPECT_EQ(shown("GameOver"), "dizzy");
  EXPECT_GT(figure->transform().position().y, 0.1f) << "thrown up";
  seconds(1);
  // Kept for comparison with the value after the second press. The delay runs down, so a restart
  // would show as a larger one.
  const float delay = field("aniGameOverDelay").f;
  press(Key::Digit3);
  EXPECT_EQ(played("demo_gameover").size(), 1u);
  EXPECT_LT(field("aniGameOverDelay").f, delay) << "the press did not start it again";
  // 64 frames have run since the first press, and the formula counts 63 of them as turning. A
  // frame turns the figure by 0.25 degrees, so the tolerance covers two frames either way.
  EXPECT_NEAR(figure->transform().eulerAngles().z, 15 * (1 + 3.0f / 60), 0.5f) << "15 degrees a second";
  float fastest = 0, before = figure->transform().position().y;
  while (field("aniGameOver").b) {
    frame();
    const float y = figure->transform().position().y;
    // Speed is the change in height per frame times 60. The frame that ends the animation is left
    // out, because there the figure is put back home in one jump that would look like a very fast
    // move.
    if (field("aniGameOver").b) fastest = std::min(fastest, (y - before) * 60);
    before = y;
  }
  EXPECT_GE(fastest, -12.001f) << "it falls no faster than 12";
  // Makes sure the limit was really reached; a slow fall would pass the check above without
  // testing it.
  EXPECT_LT(fastest, -11.9f);
  EXPECT_EQ(figure->transform().position(), Vec3(-1, 0, 0));
  EXPECT_EQ(figure->transform().rotation(), Quat::identity());
  EXPECT_EQ(shown("GameOver"), "calm");
  press(Key::Digit3);
  EXPECT_EQ(played("demo_gameover").size(), 2u);
}

TEST_F(Showcase, ThePowerUpShowsForThreeQuartersOfASecondAndIgnoresItsKeyMeanwhile) {
  press(Key::Digit2);
  EXPECT_EQ(shown("PowerUp"), "lit");
  seconds(0.3);
  press(Key::Digit2);
  // The frames so far are 2 + 18 + 2 + 20 = 42, which is 0.7 s since the first press.
  seconds(0.33);
  EXPECT_EQ(shown("PowerUp"), "lit") << "0.7 s in";
  seconds(0.1);
  // Had the second press restarted the display, it would last until about 1.1 s and the sprite
  // would still be lit here.
  EXPECT_EQ(shown("PowerUp"), "idle") << "0.8 s in";
  EXPECT_EQ(played("demo_powerup").size(), 1u);
}

TEST_F(Showcase, TheExplosionPlaysItsFramesThenShowsNothingAndIgnoresItsKeyMeanwhile) {
  // Starts with the empty name shown before the press, so back() has something to compare with in
  // the first round.
  std::vector<std::string> seen{shown("Explosion")};
  for (int i = 0; i < 60; ++i) {
    input.setKey(Key::Digit6, i == 0 || i == 10);  // pressed at the start and again mid-way
    frame();
    if (seen.back() != shown("Explosion")) seen.push_back(shown("Explosion"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"", "boom0", "boom1", "boom2", "boom3", ""}));
  EXPECT_EQ(played("demo_explosion").size(), 1u);
  EXPECT_FALSE(field("aniExplosion").b);
}

// A shot flies along the spawn point's up direction while the camera sees it; out of view it is
// destroyed, and its entry leaves the list on the next frame. In a window the last drawn frame
// says what was seen; in a headless run that draws nothing, the view is asked.
TEST_F(Showcase, ALaserLeavingTheViewIsDestroyedAndItsEntryGoesNextFrame) {
  for (bool drawn : {true, false}) {
    // A new rig for each way of running, since drawing is added once per engine. The one in the
    // fixture stays unused here.
    ShowcaseRig s;
    s.addDrawing(drawn);
    // The shot leaves through the top and not the side: by the time it has climbed past y = 5 it
    // has drifted from x = 1 to about -1.7, still inside the left edge at -2.8.
    s.muzzle->transform().setEulerAngles({0, 0, 30});  // up is (-0.5, 0.87)
    s.input.setKey(Key::Digit4, true);
    s.frame();
    s.input.setKey(Key::Digit4, false);
    ASSERT_EQ(s.demo->shotsInFlight().size(), 1u);
    // Copied out of the list, so it can still be asked after the list has dropped its entry.
    const ObjectRef shot = s.demo->shotsInFlight()[0];
    EXPECT_NEAR(shot->transform().eulerAngles().z, 30, 1e-3f) << "turned like the spawn point";
    int frames = 0;
    // 120 frames are 2 s, about four times the expected flight, so a shot that never goes fails
    // the test instead of hanging it.
    while (shot && frames < 120) {
      s.frame();
      ++frames;
    }
    ASSERT_FALSE(shot) << (drawn ? "drawn" : "headless") << ": still flying";
    EXPECT_EQ(s.demo->shotsInFlight().size(), 1u) << "the entry stays for the frame of the destruction";
    s.frame();
    EXPECT_TRUE(s.demo->shotsInFlight().empty());
    // At 12 units a second along 60 degrees from y 0.5, until the turned shot's box (0.254 above its
    // centre) is past the view's top at 5; then the frame that finds it gone.
    EXPECT_NEAR(frames / 60.0, (5 + 0.254 - 0.5) / (12 * 0.866) + 1.0 / 60, 2.0 / 60)
        << (drawn ? "drawn" : "headless");
  }
}

TEST_F(Showcase, ListsShorterThanTheLimitsAreReportedAndStaySilent) {
  std::vector<std::string> errors;
  demo->validate(errors);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  demo->jumpSounds.resize(3);
  demo->coinSprites.clear();
  demo->laserPrefab = Template();
  errors.clear();
  demo->validate(errors);
  // The unset template is reported first although it was changed last, so the order comes from
  // validate() and not from the order of the edits.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("Demo.laserPrefab is not set"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("Demo.jumpSounds holds 3 clips"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("Demo.coinSprites holds 0 sprites"), std::string::npos) << errors[2];
  input.setKey(Key::Digit1, true);
  input.setKey(Key::Digit4, true);
  input.setKey(Key::Digit5, true);
  // Hops begin about 0.72 s apart, so the fourth starts near 2.2 s, within this time, and finds no
  // clip to play.
  seconds(3);  // hops past the three clips; the coin spins with no frames
  EXPECT_EQ(played("demo_jump").size(), 3u);
  EXPECT_TRUE(demo->shotsInFlight().empty());
  // The coin began with coin0 on its renderer. With no frames to fall back on it ends with an
  // empty sprite, not the old picture.
  EXPECT_EQ(shown("Coin"), "");
}

}  // namespace
}  // namespace sky
