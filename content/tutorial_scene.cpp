#include "content/tutorial_scene.h"

#include "content/interface.h"
#include "content/run_scene.h"
#include "game/menus/c_pause_panel.h"
#include "game/menus/scene_flow.h"

namespace sky {

namespace {
constexpr Vec2 kCentre{0.5f, 0.5f};

struct Tip {
  const char* name;
  const char* icon;
  const char* text;
};
constexpr Tip kTips[] = {
    {"Steer", "player_1_up", "Tilt the phone, drag a finger or use the arrow keys to steer"},
    {"Bounce", "spring_rest", "Land on platforms and springs to bounce higher"},
    {"Hazards", "saw", "Saws, flames and spiky shells end the run"},
    {"Coins", "coin_0", "Grab coins and power-ups, stomp enemies from above"},
};
}  // namespace

void buildTutorialScene(Engine& e) {
  buildRunScene(e);
  UiKit kit = interfaceKit(e);
  GameObject& canvas = kit.canvas(e.world(), "Tutorial", 5).gameObject();
  GameObject& panel = kit.veil(canvas, "Panel", 0.6f).gameObject();
  pin(kit.panel(panel, "Card", {}, {}).gameObject(), kCentre, {920, 1240}, kCentre, {0, 40});
  Text& title = kit.text(panel, "Title", "HOW TO PLAY", {}, {}, ui::kTitleText);
  title.wrap = false;
  pin(title.gameObject(), kCentre, {860, 130}, kCentre, {0, 540});
  float y = 330;
  for (const Tip& tip : kTips) {
    GameObject& row = kit.group(panel, tip.name).gameObject();
    pin(row, kCentre, {820, 200}, kCentre, {0, y});
    kit.icon(row, "Icon", tip.icon, {0, 0.5f}, {150, 150})
        .gameObject()
        .get<RectTransform>()
        ->place({0, 0.5f}, {150, 150}, {0, 0.5f});
    Text& text = kit.text(row, "Text", tip.text, {}, {});
    text.gameObject().get<RectTransform>()->stretch({0, 0}, {1, 1});
    text.gameObject().get<RectTransform>()->offsetMin = {190, 0};
    text.hAlign = HAlign::Left;
    y -= 210;
  }
  Button& go = kit.button(panel, "GotIt", "GOT IT!", {}, {});
  pin(go.gameObject(), kCentre, {ui::kButtonWidth, ui::kButtonHeight}, kCentre, {0, -500});
  go.gameObject().add<C_T_Tutorial>();
  go.onClick = {ObjectRef(go.gameObject()), "Modeon"};

  auto& keeper = canvas.add<C_PausePanel>();
  keeper.panel = ObjectRef(panel);
  keeper.resume_button = Ref<Button>(go);
}

}  // namespace sky
