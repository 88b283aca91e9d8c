/*
 * Checks how button handlers, the tutorial gate and the pause panel steer scene loads and the
 * engine's time scale. FlowTest registers small scenes and calls handlers by name; a load they
 * request happens at the end of a frame, so its tests press, run frames and then read the active
 * scene. PauseTest loads no scene: clicks and Escape reach the same kind of handlers through real
 * buttons, and a frame runs before the panel is read.
 */
#include <gtest/gtest.h>

#include "engine/render/button.h"
#include "game/common/keys.h"
#include "game/menus/c_pause_panel.h"
#include "game/menus/scene_flow.h"

namespace sky {
namespace {

// Three small scenes: each has a "Buttons" object with the scene-flow handlers; the menu holds the
// tutorial gate (its four objects) and the game instance, the tutorial its frozen start.
struct FlowTest : ::testing::Test {
  Engine engine;

  FlowTest() {
    engine.log().setEcho(false);
    // The numbers are the scene indices used throughout the tests: 0 menu, 1 run, 2 tutorial. A
    // builder runs at each load of its scene, so a reload makes new objects.
    engine.scenes().add(0, "menu", [](Engine& e) {
      e.world().create("Buttons").add<S_U_Buttons>();
      auto& gate = e.world().create("Gate").add<tutorialScene>();
      // These are set after add, so the gate can only act on them later; the tests see its effect
      // as soon as loadSceneNow returns.
      gate.object_1 = &e.world().create("Title");
      gate.object_2 = &e.world().create("Play");
      gate.object_3 = &e.world().create("Best");
      gate.object_4 = &e.world().create("Coins");
      e.world().create("GameInstance").add<S_GameInstance>();
    });
    engine.scenes().add(1, "run", [](Engine& e) { e.world().create("Buttons").add<S_U_Buttons>(); });
    engine.scenes().add(2, "tutorial", [](Engine& e) {
      e.world().create("Buttons").add<S_U_Buttons>();
      e.world().create("Tutorial").add<C_T_Tutorial>();
    });
  }
  // The assertion needs a function returning void, and a failure leaves only this helper: the
  // calling test goes on.
  void press(const char* object, const char* handler) {
    ASSERT_TRUE((HandlerBinding{ObjectRef(engine.world().find(object)), handler}.invoke())) << handler;
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
  }
  // The second argument makes find return hidden objects too, which is needed to report false for
  // them. The name must exist in the current scene, as the result is dereferenced unchecked.
  bool shown(const char* name) { return engine.world().find(name, true)->activeSelf(); }
  float timeScale() const { return engine.time().timeScale(); }
};

TEST_F(FlowTest, ButtonsSetTheTimeScaleThenLoad) {
  // Marks the tutorial as seen; otherwise the gate would send each visit to scene 0 on to scene 2.
  engine.store().setInt(keys::kTutorial, 1);
  EXPECT_EQ(engine.loadSceneNow(1).message(), "");
  struct Case {
    int from;
    const char* handler;
    int to;
  };
  // ReloadGame returns to the scene it was pressed in, while ReloadGame_2 leads from the tutorial
  // to the run.
  const Case cases[] = {
      {1, "Menu", 0},       {0, "PlayGame", 1},     {1, "ReloadGame", 1},
      {2, "ReloadGame", 2}, {2, "ReloadGame_2", 1}, {2, "Menu", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.loadSceneNow(c.from).message(), "");
    frames();
    // Pausing first gives the later check its meaning: the scale of 1 must have been set by the
    // handler and not simply left over.
    press("Buttons", "PauseGame");
    EXPECT_EQ(timeScale(), 0);
    press("Buttons", c.handler);
    EXPECT_EQ(timeScale(), 1) << c.handler << ": a paused scene is never carried over";
    EXPECT_EQ(engine.activeScene(), c.from) << "a load from a handler waits for the end of the frame";
    frames();
    EXPECT_EQ(engine.activeScene(), c.to) << c.handler << " from scene " << c.from;
  }
}

TEST_F(FlowTest, PauseResumeAndQuit) {
  engine.store().setInt(keys::kTutorial, 1);
  EXPECT_EQ(engine.loadSceneNow(1).message(), "");
  frames();
  press("Buttons", "PauseGame");
  const double before = engine.time().time;
  // Half a second of frames that must not add anything to the scaled clock.
  frames(30);
  EXPECT_EQ(engine.time().time, before) << "frozen";
  press("Buttons", "ReturnGame");
  frames(30);
  EXPECT_GT(engine.time().time, before);
  // Paused again so that a QuitGame that reset the scale to 1 would show.
  press("Buttons", "PauseGame");
  press("Buttons", "QuitGame");
  EXPECT_EQ(timeScale(), 0) << "quitting leaves the time scale";
  EXPECT_TRUE(engine.device().quitRequested());
}

TEST_F(FlowTest, TutorialGateFiresOncePerInstallation) {
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  // Checked before any frame runs, so the menu is not shown even briefly on the way to the
  // tutorial.
  for (const char* o : {"Title", "Play", "Best", "Coins"}) EXPECT_FALSE(shown(o)) << o;
  // This one frame both stores the flag and completes the load of scene 2.
  frames();
  EXPECT_EQ(engine.store().getInt(keys::kTutorial), 1);
  EXPECT_EQ(engine.activeScene(), 2);
  frames();
  EXPECT_EQ(timeScale(), 0) << "the tutorial starts frozen";
  // Two seconds of frames; only the Modeon handler below lets time run.
  frames(120);
  EXPECT_EQ(timeScale(), 0) << "with no time-out";
  press("Tutorial", "Modeon");
  EXPECT_EQ(timeScale(), 1);

  // The second visit finds the 1 stored by the first, so the gate leaves the four objects visible
  // and requests no load.
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  for (const char* o : {"Title", "Play", "Best", "Coins"}) EXPECT_TRUE(shown(o)) << o;
  frames(2);
  EXPECT_EQ(engine.activeScene(), 0) << "seen: the menu stays";
}

TEST_F(FlowTest, AnyNonZeroTutorialValueCountsAsSeenAndIsKept) {
  // 7 rather than 1, so that a gate which wrote its usual 1 over a seen flag would be caught.
  engine.store().setInt(keys::kTutorial, 7);
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  frames(2);
  EXPECT_EQ(engine.activeScene(), 0);
  EXPECT_TRUE(shown("Play"));
  EXPECT_EQ(engine.store().getInt(keys::kTutorial), 7);
}

TEST_F(FlowTest, OneGameInstanceForTheWholeProcess) {
  // The instance is static and so shared by all tests in the process; it must be empty here even
  // after other tests loaded the menu in their own engines.
  EXPECT_FALSE(S_GameInstance::instance);
  engine.store().setInt(keys::kTutorial, 1);
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  frames();
  const ObjectRef first = S_GameInstance::instance.object();
  ASSERT_TRUE(first);
  EXPECT_EQ(engine.loadSceneNow(1).message(), "");
  EXPECT_TRUE(first) << "it survives the load";
  // The menu's builder adds a second S_GameInstance here; after the frame the static reference
  // must still name the first object.
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
  frames();
  EXPECT_EQ(S_GameInstance::instance.object(), first);
  EXPECT_EQ(engine.world().componentsOf<S_GameInstance>().size(), 1u) << "the newcomer is destroyed";
}

// A run's pause button and pause panel, kept by C_PausePanel; the buttons call the scene flow.
struct PauseTest : ::testing::Test {
  Engine engine;
  ScriptedInput input;
  GameObject* panel = nullptr;
  Button *pause = nullptr, *resume = nullptr;

  PauseTest() {
    engine.log().setEcho(false);
    engine.input().setSource(&input);
    engine.batch([&] {
      GameObject& root = engine.world().create("Canvas");
      GameObject& p = engine.world().create("PauseButton", &root);
      p.add<S_U_Buttons>();
      pause = &p.add<Button>();
      // The binding pairs an object with a handler name, so the button's own object carries the
      // S_U_Buttons that answers it.
      pause->onClick = {ObjectRef(p), "PauseGame"};
      panel = &engine.world().create("PausePanel", &root);
      GameObject& r = engine.world().create("Resume", panel);
      r.add<S_U_Buttons>();
      resume = &r.add<Button>();
      resume->onClick = {ObjectRef(r), "ReturnGame"};
      // Hidden before the keeper is added, so the run begins unpaused with no panel on view.
      panel->setActive(false);
      auto& keeper = root.add<C_PausePanel>();
      keeper.panel = panel;
      keeper.pause_button = pause;
      keeper.resume_button = resume;
    });
    frames(2);
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
  }
  // One frame with the key down and one with it up: without the release the next call would count
  // as the same held press.
  void escape() {
    input.setKey(Key::Escape, true);
    frames();
    input.setKey(Key::Escape, false);
    frames();
  }
  float timeScale() const { return engine.time().timeScale(); }
};

TEST_F(PauseTest, ThePauseButtonBringsThePanelAndResumeTakesItDown) {
  pause->click();
  // The handlers' S_U_Buttons is given no panel; C_PausePanel holds it, and this frame lets it
  // follow the click.
  frames();
  EXPECT_EQ(timeScale(), 0);
  EXPECT_TRUE(panel->activeSelf());
  resume->click();
  frames();
  EXPECT_EQ(timeScale(), 1);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(PauseTest, EscapePausesAndResumesAsTheButtonsDo) {
  escape();
  EXPECT_EQ(timeScale(), 0);
  EXPECT_TRUE(panel->activeSelf());
  // The click count shows that Escape goes through the button itself, so whatever its onClick is
  // bound to runs as well.
  EXPECT_EQ(pause->clickCount(), 1);
  escape();
  EXPECT_EQ(timeScale(), 1);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(resume->clickCount(), 1);
  // A held key is one press.
  input.setKey(Key::Escape, true);
  // If a held key counted in each frame, these 10 would pause and resume in turn. The count of 2
  // is one click from the first escape() and one from here.
  frames(10);
  EXPECT_EQ(pause->clickCount(), 2);
  input.setKey(Key::Escape, false);
  frames();
  // Letting go of the key is no press: the game stays paused.
  EXPECT_EQ(timeScale(), 0);
}

TEST_F(PauseTest, FocusLossPausesARunOnlyWhileItGoesOn) {
  // A static call that gets only the engine, so the caller needs no reference to the run's keeper.
  C_PausePanel::pauseOnFocusLoss(engine);
  frames();
  EXPECT_EQ(timeScale(), 0);
  EXPECT_TRUE(panel->activeSelf());
  C_PausePanel::pauseOnFocusLoss(engine);
  frames();
  EXPECT_EQ(pause->clickCount(), 1) << "already paused: nothing more";
  // Back to a running game, so that the scale of 1 at the end shows that neither focus loss nor
  // Escape paused it.
  resume->click();
  frames();
  pause->gameObject().setActive(false);  // after a death: no pause button, no pausing
  C_PausePanel::pauseOnFocusLoss(engine);
  escape();
  EXPECT_EQ(timeScale(), 1);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(PauseTest, AFreezeThatThePauseButtonDidNotBringShowsNoPanel) {
  // Set directly, without a click on the pause button, so the time scale alone must not bring up
  // the panel.
  engine.setTimeScale(0);  // the tutorial's start, say
  frames();
  EXPECT_FALSE(panel->activeSelf());
  escape();
  EXPECT_EQ(pause->clickCount(), 0) << "Escape does not pause what is already frozen";
  EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace sky
