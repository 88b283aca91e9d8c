/*
 * Checks a slider first as a bare value with a range, then as part of a running interface. Finger
 * feeds one scripted touch per frame into the engine's input, the slider turns it into a value,
 * and a handler on Volume counts the reported changes. The final test loads a scene whose handler
 * name does not match and reads the error message.
 */
#include <limits>
#include <optional>

#include "engine/render/image.h"
#include "engine/render/slider.h"
#include "tests/ui/ui_fixture.h"

namespace sky {
namespace {

using test::UiEngine;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Slider, ValueStaysInsideTheRange) {
  struct Case {
    const char* what;
    float lo, hi, set, want;
  };
  // A new slider holds 0, which is why the NaN row expects 0. Limits given in the wrong order are
  // swapped, so 10 and 0 accept 3, and an empty range leaves 5 as the only possible value.
  const Case cases[] = {
      {"inside", 0, 10, 4, 4},
      {"below", 0, 10, -3, 0},
      {"above", 0, 10, 12, 10},
      {"infinite", 0, 10, kInf, 10},
      {"NaN keeps the value", 0, 10, kNaN, 0},
      {"range upside down", 10, 0, 3, 3},
      {"empty range", 5, 5, 9, 5},
  };
  for (const Case& c : cases) {
    Slider s;
    s.setRange(c.lo, c.hi);
    s.setValue(c.set);
    EXPECT_FLOAT_EQ(s.value(), c.want) << c.what;
    EXPECT_LE(s.minValue(), s.maxValue()) << c.what;
  }
  Slider s;
  s.setRange(0, 100);
  s.setValue(80);
  // Lowering the maximum must pull the current value down with it, from 80 to 50.
  s.setMaxValue(50);  // a level shorter than the height reached
  EXPECT_FLOAT_EQ(s.value(), 50);
  // A NaN limit is ignored. The range stays 0..50, so the value 50 is still normalised to 1.
  s.setMinValue(kNaN);
  EXPECT_FLOAT_EQ(s.minValue(), 0);
  EXPECT_FLOAT_EQ(s.normalizedValue(), 1);
}

// The touch is repeated on every poll until the test replaces or resets it, so each step sets it
// before running a frame.
struct Finger : InputSource {
  std::optional<Touch> touch;
  void poll(InputFrame& frame) override {
    frame = {};
    if (touch) frame.touches.push_back(*touch);
  }
};

struct Volume : Behaviour {
  SKY_COMPONENT(Volume)
  int changes = 0;
  // Registers the handler under the name that onValueChanged refers to. The lambda holds this, so
  // it must not be called after the component is gone.
  void describe(Describer& d) override {
    d.handler("OnVolume", [this] { ++changes; });
  }
};

TEST(Slider, DraggingSetsTheValueAndMovesFillAndKnob) {
  UiEngine ui(1080, 1920);
  World& w = ui.engine.world();
  Volume& volume = w.create("Settings").add<Volume>();
  GameObject& root = w.create("Music", &ui.canvas());
  root.add<RectTransform>().stretch({0.1f, 0.5f}, {0.9f, 0.51f});  // x 108..972, thinner than the knob
  root.add<Image>();
  Slider& slider = root.add<Slider>();
  slider.setRange(0, 10);
  slider.onValueChanged = {ObjectRef(volume.gameObject()), "OnVolume"};
  GameObject& fill = w.create("Fill", &root);
  fill.add<RectTransform>();
  slider.fill = &fill.add<Image>();
  GameObject& knob = w.create("Knob", &root);
  slider.knob = &knob.add<RectTransform>().place({0, 0.5f}, {96, 96});

  Finger finger;
  ui.engine.input().setSource(&finger);
  // The bar spans y 960 to 979.2, and this is its middle.
  const float y = 0.505f * 1920;
  // The bar is 864 wide, so a quarter of the way along is x 324 and the value 2.5 of 10.
  finger.touch = Touch{TouchPhase::Began, {108 + 864 * 0.25f, y}, {}};
  ui.frame();
  EXPECT_FLOAT_EQ(slider.value(), 2.5f) << "a touch on the slider sets the value at once";
  finger.touch = Touch{TouchPhase::Moved, {108 + 864 * 0.75f, y + 300}, {}};  // off the bar, still held
  ui.frame();
  EXPECT_FLOAT_EQ(slider.value(), 7.5f);
  EXPECT_EQ(ui.engine.input().touchCount(), 0) << "a drag on a slider is not steering";
  // Far beyond the right end, the value stops at the maximum.
  finger.touch = Touch{TouchPhase::Moved, {5000, y}, {}};
  ui.frame();
  EXPECT_FLOAT_EQ(slider.value(), 10);
  // One call for each new value: 2.5, 7.5 and 10. Lifting the finger at the same place adds none.
  EXPECT_EQ(volume.changes, 3);
  finger.touch = Touch{TouchPhase::Ended, {5000, y}, {}};
  ui.frame();
  EXPECT_EQ(volume.changes, 3) << "no change, no call";

  slider.setValue(5);
  finger.touch.reset();
  // Fill and knob follow the value when a frame runs, not inside setValue. At 5 of 10 the knob's
  // centre is at 108 + 432 = 540.
  ui.frame();
  EXPECT_FLOAT_EQ(slider.fill->fillAmount, 0.5f);
  EXPECT_FLOAT_EQ(knob.get<RectTransform>()->rect().center().x, 540);

  // The knob reaches above the bar: grabbing it there drags too.
  knob.add<Image>();
  const UiRect bar = root.get<RectTransform>()->rect();
  // About y 999, above the bar's top edge but inside the 96 px knob, which reaches from 921.6 to
  // 1017.6.
  const float aboveBar = bar.max.y + 20;
  ASSERT_TRUE(knob.get<RectTransform>()->rect().contains({540, aboveBar}));
  finger.touch = Touch{TouchPhase::Began, {540, aboveBar}, {}};
  ui.frame();
  finger.touch = Touch{TouchPhase::Moved, {108, aboveBar}, {}};
  ui.frame();
  EXPECT_FLOAT_EQ(slider.value(), 0);
  // Ends the drag, so that the next touch starts afresh.
  finger.touch = Touch{TouchPhase::Ended, {108, aboveBar}, {}};
  ui.frame();

  // A disabled slider ignores the touch and does not claim it either, so the game still sees one
  // touch.
  slider.interactable = false;
  finger.touch = Touch{TouchPhase::Began, {300, y}, {}};
  ui.frame();
  EXPECT_FLOAT_EQ(slider.value(), 0);
  EXPECT_EQ(ui.engine.input().touchCount(), 1);
}

TEST(Slider, ABadValueChangedBindingFailsTheSceneLoad) {
  Engine engine;
  engine.log().setEcho(false);
  engine.scenes().add(0, "menu", [](Engine& e) {
    // Settings must exist before the slider is set up, because its binding looks the object up by
    // name.
    e.world().create("Settings").add<Volume>();
    GameObject& canvas = e.world().create("Canvas");
    canvas.add<Canvas>();
    e.world().create("Music", &canvas).add<Slider>().onValueChanged = {ObjectRef(e.world().find("Settings")),
                                                                       "OnVolum"};
    e.world().create("Plain", &canvas).add<Slider>();  // no binding: fine
  });
  const std::string text = engine.loadSceneNow(0).message();
  // The message must give the slider's path and the unknown handler name, and leave out the slider
  // without a binding.
  EXPECT_NE(text.find("Canvas/Music"), std::string::npos) << text;
  EXPECT_NE(text.find("OnVolum"), std::string::npos) << text;
  EXPECT_EQ(text.find("Plain"), std::string::npos) << text;
}

}  // namespace
}  // namespace sky
