/*
 * Plays touches through a running UI engine and checks what a Button does with them. A test sets
 * the touch, runs a frame so the engine polls it, then reads two results: how often the bound
 * handler ran, and how many touches the input still showed to other components. The first tells
 * whether a tap counted, the second whether the button kept the touch for itself. Scripted touches
 * land at the origin; tests that need a position swap in a source of their own. The last two tests
 * check the pressed look by pixel and the handler binding at scene load.
 */
#include <optional>
#include <string>
#include <vector>

#include "engine/render/button.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "tests/ui/ui_fixture.h"

namespace sky {
namespace {

using test::argb;
using test::kSky;
using test::UiEngine;

// Counts its handler's calls and what steering would see.
struct Menu : Behaviour {
  SKY_COMPONENT(Menu)
  int plays = 0;
  std::vector<int> touchesSeen;  // input.touchCount() in each frame
  // Makes the handler load scene 0 while the button's tap is still being handled.
  bool reload = false;
  // The string registered here is what a button's onClick names, so the two must match exactly.
  void describe(Describer& d) override {
    d.handler("PlayGame", [this] {
      ++plays;
      if (reload) engine().loadScene(0);
    });
  }
  // Adds one entry per frame, so comparing the whole vector also checks how many frames ran since
  // the last clear.
  void onFrame() override { touchesSeen.push_back(engine().input().touchCount()); }
};

// A finger anywhere on the screen (the scripted source always touches at the origin).
struct Finger : InputSource {
  // Stays as set, phase included, and is reported again each frame until the test changes or
  // resets it.
  std::optional<Touch> touch;
  void poll(InputFrame& frame) override {
    frame = {};
    if (touch) frame.touches.push_back(*touch);
  }
};

struct ButtonScene {
  UiEngine ui;
  Menu* menu = nullptr;
  Button* button = nullptr;
  Image* face = nullptr;

  explicit ButtonScene(Vec2 aMin = {0, 0}, Vec2 aMax = {0.5f, 0.1f}, int w = 1080, int h = 1920) : ui(w, h) {
    World& world = ui.engine.world();
    menu = &world.create("Menu").add<Menu>();
    GameObject& play = world.create("Play", &ui.canvas());
    play.add<RectTransform>().stretch(aMin, aMax);
    face = &play.add<Image>();
    face->color = {1, 0.8f, 0.2f, 1};
    button = &play.add<Button>();
    button->onClick = {ObjectRef(menu->gameObject()), "PlayGame"};
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) ui.frame();
  }
};

TEST(Button, TapCallsTheHandlerOnceAndNeverReachesSteering) {
  ButtonScene s;  // covers the origin, where scripted touches land
  s.ui.frame();
  // Drops the entry of the first frame, which ran without a touch; the four zeros below are two
  // frames held and two after the end.
  s.menu->touchesSeen.clear();
  s.ui.input.setTouch(TouchPhase::Began);
  s.frames(2);  // began, then held
  EXPECT_TRUE(s.button->pressed());
  EXPECT_EQ(s.menu->plays, 0) << "a press is not a tap yet";
  s.ui.input.setTouch(TouchPhase::Ended);
  s.frames(2);
  EXPECT_EQ(s.menu->plays, 1);
  EXPECT_EQ(s.button->clickCount(), 1);
  EXPECT_FALSE(s.button->pressed());
  EXPECT_EQ(s.menu->touchesSeen, (std::vector<int>{0, 0, 0, 0}));
}

TEST(Button, TouchesThatMissDoNothingAndStayForSteering) {
  struct Case {
    const char* what;
    // A plain function pointer, so the setups can't capture anything and get the scene as their
    // argument.
    void (*setup)(ButtonScene&);
  };
  const Case cases[] = {
      {"a tap outside the button",
       [](ButtonScene& s) {
         // Moves the button to x 540..1080, y 960..1152, away from the origin.
         s.button->gameObject().get<RectTransform>()->stretch({0.5f, 0.5f}, {1, 0.6f});
       }},
      {"a button that is not interactable", [](ButtonScene& s) { s.button->interactable = false; }},
      {"a disabled button", [](ButtonScene& s) { s.button->setEnabled(false); }},
      {"an inactive button", [](ButtonScene& s) { s.button->gameObject().setActive(false); }},
  };
  for (const Case& c : cases) {
    ButtonScene s;
    c.setup(s);
    s.ui.frame();
    s.menu->touchesSeen.clear();
    s.ui.input.setTouch(TouchPhase::Began);
    s.frames(2);
    s.ui.input.setTouch(TouchPhase::Ended);
    s.ui.frame();
    EXPECT_EQ(s.menu->plays, 0) << c.what;
    // Two frames down and one for the end: the touch still counts as one in the frame it ends.
    EXPECT_EQ(s.menu->touchesSeen, (std::vector<int>{1, 1, 1})) << c.what;
  }
}

TEST(Button, OnlyATapThatBeginsAndEndsOnTheButtonCounts) {
  struct Step {
    TouchPhase phase;
    Vec2 at;
  };
  // With the button at x 0..540, y 0..192, the first point is inside and the second is outside on
  // both axes.
  const Vec2 on{100, 50}, off{900, 1500};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int plays;
  };
  const Case cases[] = {
      {"on, held, on", {{TouchPhase::Began, on}, {TouchPhase::Stationary, on}, {TouchPhase::Ended, on}}, 1},
      {"dragged off and let go",
       {{TouchPhase::Began, on}, {TouchPhase::Moved, off}, {TouchPhase::Ended, off}},
       0},
      {"off and back on",
       {{TouchPhase::Began, on}, {TouchPhase::Moved, off}, {TouchPhase::Moved, on}, {TouchPhase::Ended, on}},
       1},
      {"began elsewhere", {{TouchPhase::Began, off}, {TouchPhase::Moved, on}, {TouchPhase::Ended, on}}, 0},
      {"lifted without an end", {{TouchPhase::Began, on}, {TouchPhase::Stationary, on}}, 0},
  };
  auto began = [&](const Case& c) { return c.steps.front().at == on; };
  for (const Case& c : cases) {
    ButtonScene s;
    Finger finger;
    s.ui.engine.input().setSource(&finger);
    for (const Step& st : c.steps) {
      finger.touch = Touch{st.phase, st.at, {}};
      s.ui.frame();
      // The press follows the finger: off the button it is false, back on it is true again, but
      // only for a touch that began there. In "began elsewhere" the finger is over the button and
      // pressed() must still be false.
      if (st.phase == TouchPhase::Moved) {
        const bool over = s.button->gameObject().get<RectTransform>()->rect().contains(st.at);
        EXPECT_EQ(s.button->pressed(), over && began(c)) << c.what;
      }
    }
    // No touch at all from here on. For "lifted without an end" this is what drops the press, with
    // no tap counted.
    finger.touch.reset();
    s.frames(2);
    EXPECT_EQ(s.menu->plays, c.plays) << c.what;
    EXPECT_FALSE(s.button->pressed()) << c.what;
    // Steering saw the touch only when it began off the button.
    EXPECT_EQ(s.menu->touchesSeen.front(), began(c) ? 0 : 1) << c.what;
  }
}

TEST(Button, TheTopmostElementTakesTheTouch) {
  ButtonScene s;
  GameObject& modal = s.ui.engine.world().create("Modal", &s.ui.canvas("Dialog"));
  Image& shield = modal.add<Image>();
  shield.color = {0, 0, 0, 0.5f};
  s.ui.input.setTouch(TouchPhase::Began);
  s.ui.frame();
  EXPECT_TRUE(s.button->pressed()) << "a plain image lets touches through";
  s.ui.input.setTouch(TouchPhase::Ended);
  s.frames(2);
  EXPECT_EQ(s.menu->plays, 1);

  shield.blocksTouches = true;
  s.menu->touchesSeen.clear();
  s.ui.input.setTouch(TouchPhase::Began);
  s.ui.frame();
  s.ui.input.setTouch(TouchPhase::Ended);
  s.ui.frame();
  // The count carries over from the first half, so 1 means that this second tap added nothing.
  EXPECT_EQ(s.menu->plays, 1) << "a blocking panel shields the button under it";
  EXPECT_EQ(s.menu->touchesSeen, (std::vector<int>{0, 0})) << "and keeps the touch from steering";
}

TEST(Button, ItsDrawnPartsCountAsTheButtonItsEmptyGroupsDoNot) {
  ButtonScene s;  // the button: x 0..540, y 0..192
  World& w = s.ui.engine.world();
  GameObject& badge = w.create("Badge", &s.button->gameObject());
  badge.add<RectTransform>().place({1, 1}, {80, 80});  // a "new!" badge over the top-right corner
  badge.add<Image>();
  // Anchored up to 10 times the button's height: y 0..1920, with nothing drawn in it.
  w.create("Group", &s.button->gameObject()).add<RectTransform>().stretch({0, 0}, {1, 10});  // far above
  Finger finger;
  s.ui.engine.input().setSource(&finger);
  // The first point is 20 right of and 18 above the button's corner at (540, 192), so only the
  // badge can catch it. The second lies inside the group but far above the button.
  for (Vec2 at : {Vec2{560, 210}, Vec2{100, 1000}}) {
    finger.touch = Touch{TouchPhase::Began, at, {}};
    s.ui.frame();
    finger.touch = Touch{TouchPhase::Ended, at, {}};
    s.ui.frame();
    finger.touch.reset();
    s.ui.frame();
  }
  EXPECT_EQ(s.menu->plays, 1) << "the badge is the button; the empty group is not";
}

TEST(Button, HiddenWhileHeldCancelsTheTapButKeepsTheTouch) {
  ButtonScene s;
  s.ui.input.setTouch(TouchPhase::Began);
  s.ui.frame();
  s.button->gameObject().setActive(false);
  // Checked before another frame runs: hiding the button ends the press at once.
  EXPECT_FALSE(s.button->pressed());
  s.menu->touchesSeen.clear();
  s.ui.frame();
  // Shown again before the finger lifts, so the end arrives over a visible button and must still
  // not count as a tap.
  s.button->gameObject().setActive(true);
  s.ui.input.setTouch(TouchPhase::Ended);
  s.ui.frame();
  EXPECT_EQ(s.menu->plays, 0);
  EXPECT_EQ(s.menu->touchesSeen, (std::vector<int>{0, 0}));
}

TEST(Button, AHandlerMayReplaceTheSceneItsButtonIsIn) {
  ButtonScene s;
  // An empty scene, so a world without "Play" proves that the load took place.
  s.ui.engine.scenes().add(0, "menu", [](Engine&) {});
  s.menu->reload = true;
  s.ui.input.setTouch(TouchPhase::Began);
  s.ui.frame();
  s.ui.input.setTouch(TouchPhase::Ended);
  s.ui.frame();  // the button is destroyed inside its own tap
  // The engine must keep running after the swap; s.button points to a destroyed object by now.
  s.frames(2);
  EXPECT_EQ(s.ui.engine.world().find("Play"), nullptr);
}

TEST(Button, PressedLookSinksFourReferencePixels) {
  struct Case {
    int w, h;
    int depth;  // screen pixels
  };
  // The depth scales with the screen: 4 pixels at a width of 1080 become 4 * 540 / 1080 = 2 at
  // 540.
  for (const Case c : {Case{1080, 1920, 4}, Case{540, 960, 2}}) {
    ButtonScene s({0, 0}, {0.5f, 0.1f}, c.w, c.h);
    GameObject& label = s.ui.engine.world().create("Label", &s.button->gameObject());
    // Centred on the button, so the column at a quarter of the screen's width crosses both: at
    // 1080 the label spans x 216..324 and the column is 270.
    label.add<RectTransform>().stretch({0.4f, 0.4f}, {0.6f, 0.6f});
    label.add<Image>().color = {0, 0, 1, 1};
    // White leaves the face's colour unchanged while pressed, so the same colour can be searched
    // for before and after.
    s.button->pressedColor = Color::white();
    // Pixel rows count down from the top of the screen, so sinking makes the result larger. A
    // colour that isn't found gives -1.
    auto topOf = [&](uint32_t colour) {
      for (int y = 0; y < c.h; ++y)
        if (s.ui.pixel(c.w / 4, y) == colour) return y;
      return -1;
    };
    // The face colour set in ButtonScene as bytes: 0.8 * 255 = 204 and 0.2 * 255 = 51.
    const uint32_t face = argb(255, 204, 51), blue = argb(0, 0, 255);
    s.ui.frame();
    const int faceTop = topOf(face), labelTop = topOf(blue);
    s.ui.input.setTouch(TouchPhase::Began);
    s.ui.frame();
    EXPECT_EQ(topOf(face), faceTop + c.depth) << c.w;
    EXPECT_EQ(topOf(blue), labelTop + c.depth) << "the label sinks with its button";
    EXPECT_EQ(s.ui.pixel(c.w / 4, c.h - 1), face) << "the bottom edge is drawn off the screen, not cut";

    // A pressed sprite carries the press itself: the face stays, the label still sinks.
    s.button->pressedSprite = s.ui.sprites.get("ui_button_main_pressed");
    s.ui.frame();
    ASSERT_TRUE(s.button->pressedSprite) << "the art build makes ui_button_main_pressed";
    EXPECT_EQ(topOf(blue), labelTop + c.depth);
  }
}

TEST(Button, BindingsAreCheckedWhenTheSceneLoads) {
  struct Case {
    const char* what;
    const char* handler;
    // False binds an empty ObjectRef, so the handler's name has no object to be looked up on.
    bool target;
    std::vector<std::string> named;  // what the error must say
  };
  const Case cases[] = {
      {"a handler nobody registers", "PlayGam", true, {"Canvas/Play", "Menu", "PlayGam"}},
      {"no target object", "PlayGame", false, {"Canvas/Play", "PlayGame"}},
      {"nothing bound", "", false, {"Canvas/Play", "no handler"}},
  };
  for (const Case& c : cases) {
    Engine engine;
    engine.log().setEcho(false);
    engine.scenes().add(0, "menu", [&](Engine& e) {
      GameObject& menu = e.world().create("Menu");
      menu.add<Menu>();
      GameObject& canvas = e.world().create("Canvas");
      canvas.add<Canvas>();
      GameObject& play = e.world().create("Play", &canvas);
      play.add<Button>().onClick = {c.target ? ObjectRef(menu) : ObjectRef(), c.handler};
    });
    const SceneLoad load = engine.loadSceneNow(0);
    EXPECT_FALSE(load.ok()) << c.what << ": the load should find a fault";
    // Each word is searched for on its own, so the message may put them in any order.
    for (const std::string& word : c.named)
      EXPECT_NE(load.message().find(word), std::string::npos) << c.what << ": " << load.message();
  }
  // The counterpart to the faulty cases: a correct binding must load with an empty message.
  Engine engine;
  engine.scenes().add(0, "menu", [](Engine& e) {
    GameObject& menu = e.world().create("Menu");
    menu.add<Menu>();
    e.world().create("Play").add<Button>().onClick = {ObjectRef(menu), "PlayGame"};
  });
  EXPECT_EQ(engine.loadSceneNow(0).message(), "");
}

}  // namespace
}  // namespace sky
