/*
 * Builds one menu out of UiKit's standard elements and draws it on four screen sizes. Showcase
 * lays the elements out and binds their buttons to Handlers, and the test then checks that the
 * sprites were found, samples the main button's colour and taps it. Pictures of the frames can be
 * saved for viewing by eye.
 */
#include <cstdlib>
#include <string>

#include "engine/render/ui_kit.h"
#include "tests/ui/ui_fixture.h"

namespace sky {
namespace {

using test::argb;
using test::UiEngine;

struct Handlers : Behaviour {
  SKY_COMPONENT(Handlers)
  int plays = 0;
  void describe(Describer& d) override {
    d.handler("PlayGame", [this] { ++plays; });
    // Gives the buttons whose taps are not tested a handler name that exists, without touching the
    // count of plays.
    d.handler("Nothing", [] {});
  }
};

// A menu with each standard element, as the game's scenes will build them.
struct Showcase {
  UiEngine ui;
  // Built from the sprite library inside ui, so it has to be declared after ui.
  UiKit kit{ui.sprites};
  Handlers* handlers = nullptr;
  Button* play = nullptr;
  Slider* music = nullptr;
  Slider* progress = nullptr;

  Showcase(int w, int h) : ui(w, h) {
    World& world = ui.engine.world();
    handlers = &world.create("Menu").add<Handlers>();
    GameObject& canvas = kit.canvas(world).gameObject();
    const ObjectRef menu(handlers->gameObject());
    Image& panel = kit.panel(canvas, "Panel", {0.08f, 0.3f}, {0.92f, 0.8f});
    GameObject& p = panel.gameObject();
    kit.text(p, "Title", "Skyhop", {0, 0.78f}, {1, 0.95f}, ui::kTitleText);
    kit.text(p, "Body", "Économiser ¿Jugar? Größe — tap to jump from platform to platform", {0.08f, 0.55f},
             {0.92f, 0.78f});
    play = &kit.button(p, "Play", "Jouer", {menu, "PlayGame"}, {0.5f, 0.42f});
    kit.button(p, "Shop", "Shop", {menu, "Nothing"}, {0.3f, 0.22f}, ButtonKind::Secondary)
        .gameObject()
        .get<RectTransform>()
        ->place({0.27f, 0.22f}, {400, 160});
    kit.button(p, "Quit", "Quit", {menu, "Nothing"}, {0.73f, 0.22f}, ButtonKind::Danger)
        .gameObject()
        .get<RectTransform>()
        ->place({0.73f, 0.22f}, {400, 160});
    music = &kit.slider(p, "Music", {0.12f, 0.06f}, {0.88f, 0.06f});
    // Both anchors sit at the same height, which alone would make the slider 0 high. The offsets
    // of -24 and 24 give it 48 reference pixels around that line.
    music->gameObject().get<RectTransform>()->offsetMin.y = -24;
    music->gameObject().get<RectTransform>()->offsetMax.y = 24;
    music->setValue(0.6f);
    GameObject& hud = kit.group(canvas, "HUD").gameObject();
    kit.iconButton(hud, "Pause", "ui_icon_pause", {menu, "Nothing"}, {1, 1})
        .gameObject()
        .get<RectTransform>()
        ->place({1, 1}, {ui::kIconButton, ui::kIconButton}, {1, 1}, {-ui::kMargin, -ui::kMargin});
    kit.icon(hud, "Coin", "ui_icon_coin", {0, 1}, {96, 96})
        .gameObject()
        .get<RectTransform>()
        ->place({0, 1}, {96, 96}, {0, 1}, {ui::kMargin, -ui::kMargin - 32});
    Text& coins = kit.text(hud, "CoinsText", "1234", {0, 1}, {0, 1}, ui::kTitleText * 0.75f);
    // Starts 112 to the right of the margin: the 96 of the coin icon and a gap of 16.
    coins.gameObject().get<RectTransform>()->place({0, 1}, {400, 96}, {0, 1},
                                                   {ui::kMargin + 112, -ui::kMargin - 32});
    coins.hAlign = HAlign::Left;
    progress = &kit.progressBar(canvas, "Level", {0.1f, 0.15f}, {0.9f, 0.15f}, 0, 100);
    // As with the slider, the height comes from the offsets alone: 36 + 36 = 72 reference pixels.
    progress->gameObject().get<RectTransform>()->offsetMin.y = -36;
    progress->gameObject().get<RectTransform>()->offsetMax.y = 36;
    progress->setValue(35);
  }

  void shot(const std::string& name) {
    // Pictures are written just when the variable names a folder; unset or empty, the call does
    // nothing.
    if (const char* dir = std::getenv("SKYHOP_UI_SHOTS"); dir && *dir)
      ui.render->screenshot(std::string(dir) + "/" + name + ".png");
  }
};

TEST(UiKit, StandardElementsDrawFromTheArtAndWork) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{1080, 1920}, Case{720, 1280}, Case{1080, 2400}, Case{1536, 2048}}) {
    Showcase s(c.w, c.h);
    const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    ASSERT_TRUE(s.play->gameObject().get<Image>()->sprite) << "the art build makes ui_button_main";
    s.ui.frame();
    s.shot("kit_" + size);
    EXPECT_EQ(s.ui.sprites.assetDir().empty(), false);
    // Checked after a frame, so it covers names looked up while the menu was built as well as
    // while it was drawn.
    EXPECT_TRUE(s.ui.spriteLog.take().empty()) << "every ui_* sprite the kit names exists";

    // The main button's face is the main yellow in its middle.
    const Vec2 mid = s.play->gameObject().get<RectTransform>()->rect().center();
    // Samples 150 screen pixels left of the centre. The interface counts y upwards and pixel()
    // counts rows from the top, hence the subtraction.
    const uint32_t face = s.ui.pixel(int(mid.x) - 150, c.h - int(mid.y));
    EXPECT_EQ(face, argb(0xff, 0xcc, 0x33)) << size;

    // Pressing it (the scripted finger is at the origin: move the button there) and letting go.
    s.play->gameObject().setParent(s.ui.engine.world().find("Canvas"));
    // With the canvas as parent, anchor and pivot at 0 put the button's lower left corner on the
    // origin, under the scripted touch.
    s.play->gameObject().get<RectTransform>()->place({0, 0}, {480, 160}, {0, 0});
    s.ui.input.setTouch(TouchPhase::Began);
    s.ui.frame();
    s.shot("kit_pressed_" + size);
    s.ui.input.setTouch(TouchPhase::Ended);
    s.ui.frame();
    // Each size builds its own Showcase, so the count starts at 0 and the one tap must bring it to
    // 1.
    EXPECT_EQ(s.handlers->plays, 1) << size;
  }
}

}  // namespace
}  // namespace sky
