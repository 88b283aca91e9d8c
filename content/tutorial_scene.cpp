#include "content/tutorial_scene.h"

#include "content/interface.h"
#include "content/run_scene.h"
#include "content/run_settings.h"
#include "content/screen_fit.h"
#include "game/menus/c_pause_panel.h"
#include "game/menus/s_m_language.h"
#include "game/menus/scene_flow.h"
#include "game/menus/texts.h"

namespace sky {

namespace {
constexpr Vec2 kCentre{0.5f, 0.5f};

struct Tip {
  const char* name;
  const char* icon;
  const char* key;  // in the interface's texts; the steering pair are S_M_Language's
};
constexpr Tip kTips[] = {
    {"Tilt", "ui_icon_tilt", nullptr},       {"Drag", "ui_icon_touch", nullptr},
    {"Bounce", "spring_rest", "tip_bounce"}, {"Hazards", "saw", "tip_hazards"},
    {"Coins", "coin_0", "tip_coins"},
};
}  // namespace

void buildTutorialScene(Engine& e) {
  buildRunScene(e);
  UiKit kit = interfaceKit(e);
  GameObject& canvas = kit.canvas(e.world(), "Tutorial", 5).gameObject();
  GameObject& veil = kit.veil(canvas, "Panel", 0.6f).gameObject();
  // The veil covers the whole screen; what is on it stays inside the safe area.
  GameObject& panel = safeAreaPanel(veil, "Safe").gameObject();
  pin(modalCard(kit, panel).gameObject(), kCentre, {920, 1240}, kCentre, {0, 40});
  Text& title = kit.text(panel, "Title", "HOW TO PLAY", {}, {}, 64);
  title.wrap = false;
  localise(title, "how_to_play");
  pin(title.gameObject(), kCentre, {660, 130}, kCentre, {60, 545});
  float y = 370;
  for (const Tip& tip : kTips) {
    GameObject& row = kit.group(panel, tip.name).gameObject();
    pin(row, kCentre, {860, 170}, kCentre, {0, y});
    kit.icon(row, "Icon", tip.icon, {0, 0.5f}, {150, 150})
        .gameObject()
        .get<RectTransform>()
        ->place({0, 0.5f}, {150, 150}, {0, 0.5f});
    Text& text = kit.text(row, "Text", "", {}, {});
    if (tip.key) localise(text, tip.key);
    text.gameObject().get<RectTransform>()->stretch({0, 0}, {1, 1});
    text.gameObject().get<RectTransform>()->offsetMin = {190, 0};
    text.hAlign = HAlign::Left;
    text.fontSize = 44;
    y -= 172;
  }
  if (S_M_Language* language = runLanguage(e)) {
    language->Tutorial_String_Text = Ref<Text>(panel.findChild("Tilt/Text")->get<Text>());
    language->Tutorial_2_String_Text = Ref<Text>(panel.findChild("Drag/Text")->get<Text>());
  }
  Button& go = kit.button(panel, "GotIt", "GOT IT!", {}, {});
  pin(go.gameObject(), kCentre, {ui::kButtonWidth, ui::kButtonHeight}, kCentre, {0, -500});
  localise(*go.gameObject().findChild("Label")->get<Text>(), "got_it");
  go.gameObject().add<C_T_Tutorial>();
  go.onClick = {ObjectRef(go.gameObject()), "Modeon"};
  // Back to the menu without playing: Escape (a phone's back button) or the home button.
  Button& home = flowIconButton(kit, panel, "Home", "ui_icon_home", "Menu", {});
  pin(home.gameObject(), kCentre, {130, 130}, kCentre, {-355, 545});

  // The keeper hides the instructions once time runs; Escape on them presses home.
  auto& keeper = canvas.add<C_PausePanel>();
  keeper.panel = ObjectRef(veil);
  keeper.resume_button = Ref<Button>(home);

  // The tutorial is done once its button was pressed: retrying starts a real run.
  if (GameObject* retry = e.world().find("Canvas/DeathPanel/Retry", true))
    retry->get<Button>()->onClick.handler = "ReloadGame_2";
}

}  // namespace sky
